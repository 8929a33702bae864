# AMD: FMA4, XOP, 3DNow!, TBM, LWP.
vfmaddps xmm0, xmm1, xmm2, xmm3
vfmaddps ymm0, ymm1, [eax], ymm3
vfmaddps ymm0, ymm1, ymm2, [eax]
vfmaddsd xmm0, xmm1, xmm2, xmm3
vfnmsubss xmm0, xmm1, [eax], xmm3
vfmaddsubpd ymm0, ymm1, ymm2, ymm3
vpmacsdd xmm0, xmm1, xmm2, xmm3
vpmadcswd xmm0, xmm1, [eax], xmm3
vpcmov ymm0, ymm1, ymm2, ymm3
vpcmov xmm0, xmm1, xmm2, [eax]
vpperm xmm0, xmm1, xmm2, xmm3
vprotb xmm0, xmm1, 3
vprotd xmm0, xmm1, xmm2
vprotq xmm0, [eax], xmm2
vpshlb xmm0, xmm1, xmm2
vpshad xmm0, xmm1, [eax]
vpcomb xmm0, xmm1, xmm2, 0
vpcomud xmm0, xmm1, xmm2, 5
vfrczps ymm0, ymm1
vfrczss xmm0, xmm1
vphaddbw xmm0, xmm1
vphaddudq xmm0, [eax]
vphsubdq xmm0, xmm1
llwpcb eax
slwpcb ecx
lwpins eax, ecx, 0x1234
lwpval eax, [ecx], 5
blcfill eax, ecx
blsic eax, [ecx]
t1mskc eax, ecx
blci eax, ecx
pfadd mm0, mm1
pfmul mm0, [eax]
pi2fd mm0, mm1
pf2id mm0, mm1
pswapd mm0, mm1
pavgusb mm0, mm1
pfrcpit2 mm0, mm1
femms
vpcomltb xmm0, xmm1, xmm2
vpcomnequq xmm0, xmm1, [eax]
vpcomb xmm0, xmm1, xmm2, 5
vpcomtrued xmm0, xmm1, xmm2
vpermil2ps xmm0, xmm1, xmm2, xmm3, 1
vpermil2ps xmm0, xmm1, xmm3, xmm2, 1
vpermil2pd ymm0, ymm1, [eax], ymm3, 2
vpermil2pd ymm0, ymm1, ymm3, [eax], 3
vpermil2ps xmm0, xmm1, xmm2, xmm3, 0
movntss [eax], xmm0
movntsd [eax], xmm1

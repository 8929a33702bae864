# MMX, SSE to SSE4.2, AES, CLMUL, SHA.
addps xmm0, xmm1
addpd xmm2, [eax]
addss xmm3, dword ptr [ebx+4]
addsd xmm4, xmm5
mulps xmm0, [ecx]
mulsd xmm1, qword ptr [edx]
subps xmm6, xmm7
subss xmm0, xmm1
minps xmm0, xmm1
minsd xmm2, xmm3
divpd xmm0, xmm1
divss xmm2, [eax]
maxps xmm0, xmm1
maxsd xmm0, [eax]
sqrtps xmm0, xmm1
sqrtpd xmm0, [eax]
sqrtss xmm0, xmm1
sqrtsd xmm0, [eax]
rsqrtps xmm0, xmm1
rsqrtss xmm0, xmm1
rcpps xmm0, xmm1
rcpss xmm0, [eax]
andps xmm0, xmm1
andpd xmm0, xmm1
andnps xmm0, xmm1
andnpd xmm0, [eax]
orps xmm0, xmm1
orpd xmm0, xmm1
xorps xmm0, xmm0
xorpd xmm1, [eax]
unpcklps xmm0, xmm1
unpckhpd xmm0, xmm1
movups xmm0, [eax]
movups [eax], xmm1
movupd xmm0, xmm1
movupd [ebx], xmm2
movss xmm0, [eax]
movss [eax], xmm0
movss xmm0, xmm1
movsd xmm0, [eax]
movsd [eax], xmm0
movsd xmm0, xmm1
movlps xmm0, [eax]
movlps [eax], xmm0
movhlps xmm0, xmm1
movlpd xmm0, [eax]
movlpd [eax], xmm0
movhps xmm0, [eax]
movhps [eax], xmm1
movlhps xmm0, xmm1
movhpd xmm0, [eax]
movhpd [eax], xmm0
movsldup xmm0, xmm1
movshdup xmm0, [eax]
movddup xmm0, xmm1
movaps xmm0, xmm1
movaps [eax], xmm1
movapd xmm0, [eax]
movapd [eax], xmm7
cvtpi2ps xmm0, mm1
cvtpi2pd xmm0, [eax]
cvtsi2ss xmm0, eax
cvtsi2sd xmm0, dword ptr [eax]
@64 cvtsi2sd xmm0, rax
@64 cvtsi2ss xmm8, qword ptr [rax]
movntps [eax], xmm0
movntpd [eax], xmm1
cvttps2pi mm0, xmm1
cvttpd2pi mm0, xmm1
cvttss2si eax, xmm0
cvttsd2si eax, [eax]
@64 cvttsd2si rax, xmm1
cvtps2pi mm0, xmm1
cvtpd2pi mm0, [eax]
cvtss2si eax, xmm1
cvtsd2si ecx, xmm2
ucomiss xmm0, xmm1
ucomisd xmm0, [eax]
comiss xmm0, [eax]
comisd xmm0, xmm1
movmskps eax, xmm0
movmskpd eax, xmm1
cvtps2pd xmm0, xmm1
cvtpd2ps xmm0, xmm1
cvtss2sd xmm0, xmm1
cvtsd2ss xmm0, [eax]
cvtdq2ps xmm0, xmm1
cvtps2dq xmm0, xmm1
cvttps2dq xmm0, [eax]
punpcklbw mm0, mm1
punpcklbw xmm0, xmm1
punpcklwd xmm0, [eax]
punpckldq mm0, [eax]
packsswb xmm0, xmm1
pcmpgtb mm0, mm1
pcmpgtw xmm0, xmm1
pcmpgtd xmm0, xmm1
packuswb xmm0, xmm1
punpckhbw xmm0, xmm1
punpckhwd xmm0, xmm1
punpckhdq xmm0, xmm1
packssdw mm0, mm1
punpcklqdq xmm0, xmm1
punpckhqdq xmm0, xmm1
movd mm0, eax
movd xmm0, [eax]
@64 movq mm0, rax
@64 movq xmm0, rax
@64 movq rax, xmm0
movq mm0, mm1
movq mm0, [eax]
movdqa xmm0, xmm1
movdqu xmm0, [eax]
movdqa [eax], xmm0
movdqu [eax], xmm0
pshufw mm0, mm1, 0x1b
pshufd xmm0, xmm1, 0x1b
pshufhw xmm0, [eax], 1
pshuflw xmm0, xmm1, 2
psrlw mm0, 3
psraw xmm0, 3
psllw mm0, 1
psrld xmm0, 4
psrad mm0, 5
pslld xmm1, 6
psrlq mm0, 7
psrldq xmm0, 8
psllq xmm0, 9
pslldq xmm0, 10
pcmpeqb xmm0, xmm1
pcmpeqw mm0, mm1
pcmpeqd xmm0, [eax]
emms
haddpd xmm0, xmm1
haddps xmm0, xmm1
hsubpd xmm0, xmm1
hsubps xmm0, xmm1
movd eax, mm0
movd [eax], xmm0
movq xmm0, xmm1
movq xmm0, [eax]
movq [eax], xmm0
movq [eax], mm0
cmpps xmm0, xmm1, 0
cmpeqps xmm0, xmm1
cmpltpd xmm0, [eax]
cmpless xmm0, xmm1
cmpunordsd xmm0, xmm1
pinsrw mm0, eax, 1
pinsrw xmm0, word ptr [eax], 2
pextrw eax, mm0, 1
pextrw eax, xmm0, 2
shufps xmm0, xmm1, 0x44
shufpd xmm0, xmm1, 1
addsubpd xmm0, xmm1
addsubps xmm0, xmm1
psrlw xmm0, xmm1
psrld mm0, mm1
psrlq xmm0, [eax]
paddq xmm0, xmm1
pmullw mm0, mm1
movq2dq xmm0, mm1
movdq2q mm0, xmm1
pmovmskb eax, mm0
pmovmskb eax, xmm0
psubusb xmm0, xmm1
psubusw xmm0, xmm1
pminub xmm0, xmm1
pand xmm0, xmm1
paddusb xmm0, xmm1
paddusw xmm0, xmm1
pmaxub xmm0, xmm1
pandn xmm0, xmm1
pavgb xmm0, xmm1
psraw mm0, mm1
psrad xmm0, xmm1
pavgw xmm0, xmm1
pmulhuw xmm0, xmm1
pmulhw xmm0, xmm1
cvttpd2dq xmm0, xmm1
cvtdq2pd xmm0, xmm1
cvtpd2dq xmm0, xmm1
movntq [eax], mm0
movntdq [eax], xmm0
psubsb xmm0, xmm1
psubsw xmm0, xmm1
pminsw xmm0, xmm1
por xmm0, xmm1
paddsb xmm0, xmm1
paddsw xmm0, xmm1
pmaxsw xmm0, xmm1
pxor xmm0, xmm1
lddqu xmm0, [eax]
psllw xmm0, xmm1
pslld xmm0, xmm1
psllq mm0, mm1
pmuludq xmm0, xmm1
pmaddwd xmm0, xmm1
psadbw xmm0, xmm1
maskmovq mm0, mm1
maskmovdqu xmm0, xmm1
psubb xmm0, xmm1
psubw xmm0, xmm1
psubd xmm0, xmm1
psubq xmm0, xmm1
paddb xmm0, xmm1
paddw xmm0, xmm1
paddd xmm0, xmm1
pshufb xmm0, xmm1
pshufb mm0, mm1
phaddw xmm0, xmm1
phaddd xmm0, xmm1
phaddsw xmm0, xmm1
pmaddubsw xmm0, xmm1
phsubw xmm0, xmm1
phsubd xmm0, xmm1
phsubsw xmm0, xmm1
psignb xmm0, xmm1
psignw xmm0, xmm1
psignd xmm0, xmm1
pmulhrsw xmm0, xmm1
pabsb xmm0, xmm1
pabsw mm0, mm1
pabsd xmm0, xmm1
palignr xmm0, xmm1, 4
palignr mm0, mm1, 4
pblendvb xmm0, xmm1, xmm0
blendvps xmm0, xmm1, xmm0
blendvpd xmm0, [eax], xmm0
ptest xmm0, xmm1
pmovsxbw xmm0, xmm1
pmovsxbd xmm0, [eax]
pmovsxbq xmm0, xmm1
pmovsxwd xmm0, xmm1
pmovsxwq xmm0, xmm1
pmovsxdq xmm0, xmm1
pmovzxbw xmm0, xmm1
pmovzxbd xmm0, xmm1
pmovzxbq xmm0, [eax]
pmovzxwd xmm0, xmm1
pmovzxwq xmm0, xmm1
pmovzxdq xmm0, xmm1
pmuldq xmm0, xmm1
pcmpeqq xmm0, xmm1
movntdqa xmm0, [eax]
packusdw xmm0, xmm1
pcmpgtq xmm0, xmm1
pminsb xmm0, xmm1
pminsd xmm0, xmm1
pminuw xmm0, xmm1
pminud xmm0, xmm1
pmaxsb xmm0, xmm1
pmaxsd xmm0, xmm1
pmaxuw xmm0, xmm1
pmaxud xmm0, xmm1
pmulld xmm0, xmm1
phminposuw xmm0, xmm1
aesimc xmm0, xmm1
aesenc xmm0, xmm1
aesenclast xmm0, xmm1
aesdec xmm0, xmm1
aesdeclast xmm0, [eax]
roundps xmm0, xmm1, 1
roundpd xmm0, xmm1, 2
roundss xmm0, xmm1, 3
roundsd xmm0, [eax], 4
blendps xmm0, xmm1, 5
blendpd xmm0, xmm1, 1
pblendw xmm0, xmm1, 0xf0
pextrb eax, xmm0, 1
pextrb byte ptr [eax], xmm0, 1
pextrw word ptr [eax], xmm0, 1
pextrd eax, xmm0, 1
@64 pextrq rax, xmm0, 1
extractps eax, xmm0, 1
pinsrb xmm0, eax, 1
pinsrb xmm0, byte ptr [eax], 1
insertps xmm0, xmm1, 0x10
pinsrd xmm0, eax, 1
@64 pinsrq xmm0, rax, 1
dpps xmm0, xmm1, 0xff
dppd xmm0, xmm1, 0x31
mpsadbw xmm0, xmm1, 0
pclmulqdq xmm0, xmm1, 0
pclmulqdq xmm0, xmm1, 0x11
pcmpestrm xmm0, xmm1, 0
pcmpestri xmm0, xmm1, 0
pcmpistrm xmm0, xmm1, 0
pcmpistri xmm0, [eax], 0x1a
aeskeygenassist xmm0, xmm1, 1
sha1rnds4 xmm0, xmm1, 1
sha1nexte xmm0, xmm1
sha1msg1 xmm0, xmm1
sha1msg2 xmm0, xmm1
sha256rnds2 xmm0, xmm1, xmm0
sha256msg1 xmm0, xmm1
sha256msg2 xmm0, xmm1
@64 addps xmm8, xmm15
@64 movdqa xmm12, [r8+rax*2]
@64 pxor xmm9, [rip+0x20]
extrq xmm0, 4, 8
extrq xmm0, xmm1
insertq xmm0, xmm1, 4, 8
insertq xmm0, xmm1
gf2p8mulb xmm0, xmm1
gf2p8affineqb xmm0, [eax], 1
gf2p8affineinvqb xmm0, xmm1, 2
# Compare predicates and quadword selections by name.
cmpeqps xmm0, xmm1
cmpltpd xmm0, [eax]
cmpunordss xmm0, xmm1
cmpordsd xmm0, [eax]
cmpps xmm0, xmm1, 7
pclmullqlqdq xmm0, xmm1
pclmulhqlqdq xmm0, [eax]
pclmullqhqdq xmm0, xmm1
pclmulhqhqdq xmm0, xmm1
pclmulqdq xmm0, xmm1, 0x33
comiss xmm0, [eax]
ucomiss xmm0, xmm1
cvtps2pi mm0, qword ptr [eax]
cvttps2pi mm0, xmm1

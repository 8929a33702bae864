# AVX, AVX2, FMA3, F16C, BMI1, BMI2.
vaddps xmm0, xmm1, xmm2
vaddps ymm0, ymm1, [eax]
vaddpd ymm3, ymm4, ymm5
vaddss xmm0, xmm1, dword ptr [eax]
vaddsd xmm0, xmm1, xmm2
vmulps ymm0, ymm1, ymm2
vsubpd xmm0, xmm1, [ebx+8]
vdivss xmm0, xmm1, xmm2
vminps ymm0, ymm1, ymm2
vmaxsd xmm0, xmm1, qword ptr [eax]
vsqrtps ymm0, ymm1
vsqrtpd xmm0, [eax]
vsqrtss xmm0, xmm1, xmm2
vsqrtsd xmm0, xmm1, [eax]
vrsqrtps ymm0, ymm1
vrcpss xmm0, xmm1, xmm2
vandps ymm0, ymm1, ymm2
vandnpd xmm0, xmm1, xmm2
vorps xmm0, xmm1, xmm2
vxorps ymm0, ymm0, ymm0
vunpcklps ymm0, ymm1, ymm2
vunpckhpd xmm0, xmm1, xmm2
vmovups ymm0, [eax]
vmovups [eax], ymm1
vmovupd xmm0, xmm1
vmovaps ymm0, ymm1
vmovapd [eax], xmm1
vmovss xmm0, [eax]
vmovss [eax], xmm0
vmovss xmm0, xmm1, xmm2
vmovsd xmm0, [eax]
vmovsd xmm0, xmm1, xmm2
vmovlps xmm0, xmm1, [eax]
vmovlps [eax], xmm0
vmovhlps xmm0, xmm1, xmm2
vmovhps xmm0, xmm1, [eax]
vmovlhps xmm0, xmm1, xmm2
vmovsldup ymm0, ymm1
vmovshdup xmm0, xmm1
vmovddup ymm0, ymm1
vmovddup xmm0, [eax]
vcvtsi2ss xmm0, xmm1, eax
vcvtsi2sd xmm0, xmm1, dword ptr [eax]
@64 vcvtsi2sd xmm0, xmm1, rax
vcvttss2si eax, xmm0
vcvtsd2si eax, xmm1
@64 vcvttsd2si rax, xmm1
vucomiss xmm0, xmm1
vcomisd xmm0, [eax]
vmovmskps eax, ymm0
vmovmskpd eax, xmm0
vcvtps2pd ymm0, xmm1
vcvtps2pd xmm0, xmm1
vcvtpd2ps xmm0, ymm1
vcvtpd2ps xmm0, xmm1
vcvtss2sd xmm0, xmm1, xmm2
vcvtdq2ps ymm0, ymm1
vcvttps2dq xmm0, xmm1
vcvttpd2dq xmm0, ymm1
vcvtdq2pd ymm0, xmm1
vcvtpd2dq xmm0, ymm1
vpunpcklbw xmm0, xmm1, xmm2
vpunpcklbw ymm0, ymm1, ymm2
vpacksswb xmm0, xmm1, xmm2
vpcmpgtd ymm0, ymm1, ymm2
vpcmpeqb ymm0, ymm1, [eax]
vpaddq xmm0, xmm1, xmm2
vpmullw ymm0, ymm1, ymm2
vpand ymm0, ymm1, ymm2
vpxor xmm0, xmm0, xmm0
vpsrlw xmm0, xmm1, xmm2
vpsrlw ymm0, ymm1, xmm2
vpsrad ymm0, ymm1, [eax]
vpsrlw xmm0, xmm1, 3
vpsllq ymm0, ymm1, 7
vpsrldq ymm0, ymm1, 4
vpslldq xmm0, xmm1, 8
vmovd xmm0, eax
vmovd eax, xmm0
vmovd xmm0, [eax]
@64 vmovq xmm0, rax
@64 vmovq rax, xmm0
vmovq xmm0, xmm1
vmovq [eax], xmm0
vmovdqa ymm0, [eax]
vmovdqu [eax], ymm0
vmovdqu xmm0, xmm1
vpshufd ymm0, ymm1, 0x1b
vpshufhw xmm0, xmm1, 1
vpshuflw ymm0, ymm1, 2
vzeroupper
vzeroall
vhaddps ymm0, ymm1, ymm2
vhsubpd xmm0, xmm1, xmm2
vcmpps ymm0, ymm1, ymm2, 1
vcmpeqpd xmm0, xmm1, xmm2
vcmpless xmm0, xmm1, xmm2
vcmpsd xmm0, xmm1, xmm2, 4
vpinsrw xmm0, xmm1, eax, 1
vpextrw eax, xmm0, 1
vshufps ymm0, ymm1, ymm2, 0x44
vshufpd xmm0, xmm1, xmm2, 1
vaddsubpd ymm0, ymm1, ymm2
vpmovmskb eax, ymm0
vpmovmskb eax, xmm0
vmovntdq [eax], ymm0
vmovntps [eax], xmm0
vlddqu ymm0, [eax]
vmaskmovdqu xmm0, xmm1
vpshufb ymm0, ymm1, ymm2
vphaddw xmm0, xmm1, xmm2
vpabsb ymm0, ymm1
vpabsd xmm0, xmm1
vpalignr ymm0, ymm1, ymm2, 4
vptest ymm0, ymm1
vptest xmm0, [eax]
vpmovsxbw ymm0, xmm1
vpmovsxbd xmm0, xmm1
vpmovzxbq ymm0, xmm1
vpmovzxdq ymm0, [eax]
vpmuldq xmm0, xmm1, xmm2
vpmuldq ymm0, ymm1, ymm2
vpcmpeqq ymm0, ymm1, ymm2
vpminsd xmm0, xmm1, xmm2
vpmaxud ymm0, ymm1, ymm2
vpmulld ymm0, ymm1, [eax]
vpackusdw xmm0, xmm1, xmm2
vmovntdqa ymm0, [eax]
vphminposuw xmm0, xmm1
vaesenc xmm0, xmm1, xmm2
vaesdeclast xmm0, xmm1, [eax]
vaesimc xmm0, xmm1
vaeskeygenassist xmm0, xmm1, 1
vpclmulqdq xmm0, xmm1, xmm2, 0
vroundps ymm0, ymm1, 1
vroundsd xmm0, xmm1, xmm2, 4
vblendps ymm0, ymm1, ymm2, 5
vpblendw xmm0, xmm1, xmm2, 0xf0
vpextrb eax, xmm0, 1
vpextrd [eax], xmm0, 1
@64 vpextrq rax, xmm0, 1
vextractps eax, xmm0, 1
vpinsrb xmm0, xmm1, eax, 1
vinsertps xmm0, xmm1, xmm2, 0x10
vpinsrd xmm0, xmm1, [eax], 1
@64 vpinsrq xmm0, xmm1, rax, 1
vdpps ymm0, ymm1, ymm2, 0xff
vdppd xmm0, xmm1, xmm2, 0x31
vmpsadbw xmm0, xmm1, xmm2, 0
vpcmpistri xmm0, xmm1, 0
vpcmpestrm xmm0, [eax], 0
vbroadcastss xmm0, [eax]
vbroadcastss ymm0, xmm1
vbroadcastsd ymm0, [eax]
vbroadcastf128 ymm0, [eax]
vbroadcasti128 ymm0, [eax]
vpbroadcastb xmm0, xmm1
vpbroadcastw ymm0, [eax]
vpbroadcastd ymm0, xmm1
vpbroadcastq xmm0, [eax]
vinsertf128 ymm0, ymm1, xmm2, 1
vinserti128 ymm0, ymm1, [eax], 1
vextractf128 xmm0, ymm1, 1
vextracti128 [eax], ymm1, 1
vperm2f128 ymm0, ymm1, ymm2, 0x20
vperm2i128 ymm0, ymm1, ymm2, 0x31
vpermilps ymm0, ymm1, ymm2
vpermilpd xmm0, xmm1, 1
vtestps ymm0, ymm1
vtestpd xmm0, xmm1
vmaskmovps ymm0, ymm1, [eax]
vmaskmovpd [eax], xmm1, xmm2
vpmaskmovd xmm0, xmm1, [eax]
vpmaskmovq [eax], ymm1, ymm2
vblendvps ymm0, ymm1, ymm2, ymm3
vblendvpd xmm0, xmm1, [eax], xmm3
vpblendvb ymm0, ymm1, ymm2, ymm3
vpblendd ymm0, ymm1, ymm2, 0x0f
vpermd ymm0, ymm1, ymm2
vpermps ymm0, ymm1, [eax]
vpermq ymm0, ymm1, 0x1b
vpermpd ymm0, [eax], 0x4e
vpsllvd ymm0, ymm1, ymm2
vpsllvq xmm0, xmm1, xmm2
vpsrlvd xmm0, xmm1, xmm2
vpsravd ymm0, ymm1, ymm2
vgatherdps xmm0, [eax+xmm1*4], xmm2
vgatherdps ymm0, [eax+ymm1*4], ymm2
vgatherdpd ymm0, [eax+xmm1*8], ymm2
vgatherqps xmm0, [eax+ymm1*4], xmm2
vpgatherdd ymm0, [eax+ymm1*4], ymm2
vpgatherqq xmm0, [eax+xmm1*8], xmm2
vldmxcsr [eax]
vstmxcsr [eax]
vcvtph2ps ymm0, xmm1
vcvtps2ph xmm0, ymm1, 0
vcvtps2ph [eax], xmm1, 0
vfmadd132ps xmm0, xmm1, xmm2
vfmadd213pd ymm0, ymm1, ymm2
vfmadd231ss xmm0, xmm1, xmm2
vfmadd132sd xmm0, xmm1, [eax]
vfmsub213ps ymm0, ymm1, [eax]
vfnmadd231pd xmm0, xmm1, xmm2
vfnmsub132ss xmm0, xmm1, xmm2
vfmaddsub213ps ymm0, ymm1, ymm2
vfmsubadd231pd xmm0, xmm1, xmm2
andn eax, ebx, ecx
bextr eax, ecx, edx
blsr eax, ecx
blsmsk eax, [ecx]
blsi eax, ecx
bzhi eax, ecx, edx
pdep eax, ebx, ecx
pext eax, ebx, [ecx]
mulx eax, ebx, ecx
rorx eax, ecx, 5
sarx eax, ecx, edx
shlx eax, [ecx], edx
shrx eax, ecx, edx
@64 andn rax, rbx, rcx
@64 shlx r8, r9, r10
@64 vaddps ymm8, ymm9, ymm15
@64 vmovdqu ymm12, [r8+r9*8+0x80]
@64 vpxor xmm10, xmm11, [rip+0x10]
@64 vfmadd231ps ymm12, ymm13, ymm14
@64 vgatherdps ymm8, [r8+ymm9*4], ymm10
vgf2p8mulb ymm0, ymm1, ymm2
vgf2p8affineqb xmm0, xmm1, [eax], 1
vaesenc ymm0, ymm1, ymm2
vaesdeclast ymm0, ymm1, [eax]
vpclmulqdq ymm0, ymm1, ymm2, 0x11
{vex} vpdpbusd ymm0, ymm1, ymm2
{vex} vpdpwssds xmm0, xmm1, [eax]
# The 32 compare predicates and their second names, the named quadword selections.
vcmpeq_uqps xmm0, xmm1, xmm2
vcmptrue_usps ymm0, ymm1, [eax]
vcmpngt_uqsd xmm0, xmm1, xmm2
vcmpge_oqss xmm0, xmm1, [eax]
vcmpeq_oqpd ymm0, ymm1, ymm2
vcmpps xmm0, xmm1, xmm2, 0x20
vpclmulhqlqdq xmm0, xmm1, xmm2
vpclmullqhqdq xmm0, xmm1, [eax]
# Register and memory forms: lane inserts and extracts, broadcasts.
vinsertf128 ymm0, ymm1, xmm2, 1
vinsertf128 ymm0, ymm1, [eax], 1
vextracti128 xmm0, ymm1, 1
vextracti128 [eax], ymm1, 1
vbroadcastss ymm0, xmm1
vbroadcastss xmm0, [eax]
vpbroadcastb ymm0, xmm1
vpbroadcastq xmm0, [eax]
vpblendvb ymm0, ymm1, ymm2, ymm3

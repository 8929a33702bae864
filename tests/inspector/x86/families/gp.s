# General-purpose instructions.
add al, 5
add ax, 0x1234
add eax, 0x12345678
add byte ptr [ebx], 7
add word ptr [ebx+4], 0x1234
add dword ptr [ebx+esi*4+0x100], 0x12345678
add dword ptr [ebx], 5
add ecx, -3
add [ecx], al
add [ecx], ax
add [ecx+edx*2], eax
add al, [ecx]
add eax, [ecx-8]
or ecx, edx
or cl, 1
adc edx, 0x1000
adc [esp+8], ecx
sbb eax, ebx
sbb byte ptr [edi], 2
and esi, 0xff00ff00
and eax, -16
sub esp, 0x20
sub eax, [ebp+12]
xor eax, eax
xor dl, dh
cmp eax, 1
cmp byte ptr [esi], 0
cmp word ptr [esi], 0x4142
cmp ecx, [ebp-0x20]
test eax, eax
test al, 1
test byte ptr [eax], 0x80
test dword ptr [eax], 0x80000
test ecx, 0x1234
lock add dword ptr [eax], 1
lock xadd [ecx], eax
lock cmpxchg [edx], ecx
lock inc dword ptr [eax]
xchg eax, ecx
xchg [eax], ebx
xchg ax, dx
inc ecx
dec dx
inc byte ptr [eax]
dec dword ptr [eax+4]
neg eax
not byte ptr [ecx]
mul ecx
imul ebx
div dword ptr [esp+4]
idiv cx
imul eax, ecx
imul eax, [ebx], 10
imul ecx, edx, 1000
imul ax, bx, 3
@!64 push eax
@!64 push es
@!64 pop es
@!64 push cs
@!64 push ss
@!64 pop ss
@!64 push ds
@!64 pop ds
push fs
pop fs
push gs
pop gs
@!64 push ecx
@!64 pop edx
@64 push rcx
@64 pop rdx
@64 push r12
@64 pop r15
push 5
push 0x12345
@!64 push dword ptr [eax]
@64 push qword ptr [rax]
@!64 pop dword ptr [ebx]
@64 pop qword ptr [rbx]
@!64 pusha
@!64 popa
@!64 pushad
@!64 popad
pushf
popf
@!64 daa
@!64 das
@!64 aaa
@!64 aas
@!64 aam
@!64 aad
@!64 aam 16
@!64 bound eax, [ebx]
@!64 arpl [eax], cx
@64 movsxd rax, ecx
@64 movsxd rdx, dword ptr [rbx]
mov eax, ebx
mov al, cl
mov ax, [ebx]
mov [ebx], cx
mov [ebp-4], esi
mov al, 0x12
mov ecx, 0x12345678
mov bx, 0x1234
mov byte ptr [eax], 1
mov word ptr [eax], 1
mov dword ptr [eax], 1
mov eax, [0x12345678]
mov [0x12345678], al
mov ax, es
mov ds, ax
mov es, word ptr [eax]
lea eax, [ebx+ecx*8+0x10]
lea esi, [esi+0]
lea edi, [edi*2]
@64 lea rax, [rip+0x100]
@64 mov rax, [rip-0x10]
@64 mov rax, 0x123456789abcdef0
@64 movabs eax, [0x123456789abcdef0]
@64 mov r8, r9
@64 mov r10d, [r11+r12*4+8]
@64 mov sil, dil
@64 mov spl, 1
@64 add r13b, al
@64 add rax, 0x12345678
@64 add qword ptr [rsp+8], -1
@64 cdqe
@64 cqo
@64 lea r8, [rbp-0x80]
@64 mov eax, [rsp]
@64 mov eax, [r12]
@64 mov eax, [r13]
@64 mov eax, [rbp]
@64 mov rax, [0x1000]
@64 mov rax, gs:[0x28]
mov eax, fs:[0x30]
mov eax, es:[ebx]
nop
pause
cbw
cwde
cwd
cdq
sahf
lahf
movsb
movsw
movsd
rep movsb
rep stosd
repe cmpsb
repne scasb
lodsb
lodsd
stosw
cmpsd
scasw
@64 movsq
@64 rep stosq
insb
insd
outsb
outsw
rol eax, 1
ror byte ptr [eax], 1
rcl ecx, cl
rcr edx, 5
shl eax, 4
shr word ptr [eax], cl
sar ecx, 31
shl dword ptr [ebx], 1
ret
ret 8
retf
retf 4
enter 16, 0
leave
int3
int 0x80
@!64 into
iret
xlatb
@!64 .byte 0xd6
loop .+10
loope .+10
loopne .+10
@!64 jcxz .+10
jecxz .+10
@64 jrcxz .+10
jmp .+20
jmp .+0x800
jz .+20
jnz .+0x900
jb .-4
ja .+100
jl .+10
jge .-10
jo .+2
js .+3
jp .+4
jnp .+5
jle .+6
jg .+7
call .+0x100
@!64 call eax
@!64 call dword ptr [eax+4]
@64 call rax
@64 call qword ptr [rax+8]
@!64 jmp ecx
@64 jmp rcx
@64 jmp qword ptr [rip+0x10]
call fword ptr [eax]
jmp fword ptr [ebx]
@!64 call 0x10:0x1000
@32 jmp 0x10:0x12345678
@16 jmp 0x10:0x1234
in al, 0x60
in eax, dx
out 0x60, al
out dx, ax
hlt
cmc
clc
stc
cli
sti
cld
std
int1
sete al
setne byte ptr [ebx]
setg cl
cmove eax, ebx
cmovne ecx, [edx]
cmovl ax, bx
@64 cmovg r8, r9
bt eax, ecx
bts [eax], ecx
btr eax, 5
btc dword ptr [eax], 31
bsf eax, ecx
bsr edx, [ebx]
shld eax, ecx, 4
shrd eax, edx, cl
movzx eax, bl
movzx eax, byte ptr [ecx]
movzx ecx, word ptr [edx]
movsx eax, cl
movsx edx, word ptr [eax]
@64 movzx rax, byte ptr [rcx]
@64 movsx r8, r9w
bswap eax
@64 bswap r10
xadd eax, ecx
cmpxchg ecx, edx
cmpxchg8b [eax]
@64 cmpxchg16b [rax]
cpuid
rdtsc
rdtscp
rdmsr
wrmsr
rdpmc
@64 syscall
@64 sysretq
sysenter
@!64 sysexit
ud2
ud1 eax, ecx
invd
wbinvd
invlpg [eax]
clts
lar eax, cx
lsl eax, [ebx]
sldt ax
str ax
lldt ax
ltr ax
verr ax
verw ax
sgdt [eax]
sidt [eax]
lgdt [eax]
lidt [eax]
smsw ax
lmsw ax
monitor
mwait
xgetbv
xsetbv
@64 swapgs
rsm
nop eax
nop dword ptr [eax+eax*1+0]
nop word ptr [eax+eax*1+0]
endbr64
endbr32
@!64 mov eax, cr0
@!64 mov cr3, eax
@!64 mov eax, dr7
@!64 mov dr0, ecx
@64 mov rax, cr4
@64 mov cr8, rax
@64 mov rdx, dr6
popcnt eax, ecx
lzcnt eax, [ebx]
tzcnt ecx, edx
crc32 eax, byte ptr [ecx]
crc32 eax, ecx
crc32 eax, dx
movbe eax, [ecx]
movbe [ecx], ax
adcx eax, ecx
adox eax, [edx]
rdrand eax
rdseed ecx
@64 rdrand rax
@64 rdfsbase rax
@64 wrgsbase ecx
prefetchnta [eax]
prefetcht0 [eax]
prefetcht1 [eax]
prefetcht2 [eax]
prefetchw [eax]
prefetch [eax]
lfence
mfence
sfence
clflush [eax]
clflushopt [eax]
clwb [eax]
fxsave [eax]
fxrstor [eax]
@64 fxsave64 [rax]
xsave [eax]
xrstor [eax]
xsaveopt [eax]
xsavec [eax]
xsaves [eax]
xrstors [eax]
ldmxcsr [eax]
stmxcsr [eax]
xbegin .+100
xabort 5
xend
xtest
xacquire lock add dword ptr [eax], 1
xrelease mov dword ptr [eax], 0
vmcall
vmlaunch
vmresume
vmxoff
vmptrld [eax]
vmptrst [eax]
vmclear [eax]
vmxon [eax]
@!64 vmread eax, ecx
@!64 vmwrite ecx, [eax]
@64 vmread rax, rcx
@64 invept rax, [rcx]
@64 invvpid rax, [rcx]
@64 invpcid rax, [rcx]
clac
stac
rdpkru
wrpkru
vmrun
stgi
clgi
skinit
invlpga
clzero
mov ax, 0x5
@!64 mov [bx+si], al
xacquire lock xadd [eax], ecx
xrelease lock sub dword ptr [ebx], 1
xacquire xchg [eax], ecx
rdsspd eax
@64 rdsspq rax
incsspd eax
saveprevssp
setssbsy
rstorssp [eax]
clrssbsy [eax]
wrssd [eax], ecx
wrussd [eax], ecx
serialize
wbnoinvd
pconfig
umonitor eax
umwait ecx
tpause edx
ptwrite eax
ptwrite dword ptr [eax]
cldemote [eax]
movdiri [eax], ecx
@!64 movdir64b eax, [ecx]
@64 movdir64b rax, [rcx]
movntss [eax], xmm0
movntsd [eax], xmm1
@16 call 0x10:0x1234
@32 call 0x10:0x12345678
retf 4
@64 iretq
@64 sysexitq
lock or byte ptr [eax], 1
lock not dword ptr [eax]
lock bts [eax], ecx
rep nop
@64 uiret
@64 testui
@64 clui
@64 stui
@64 senduipi rax
# The hint space 0F 18 to 0F 1F: numbered hint nops beside the prefetches and nop.
.byte 0x0f, 0x19, 0xc0
.byte 0x0f, 0x1a, 0x00
.byte 0x66, 0x0f, 0x1b, 0xd1
.byte 0x0f, 0x1c, 0x40, 0x10
.byte 0x0f, 0x1d, 0xc8
.byte 0x0f, 0x1e, 0x08
.byte 0x0f, 0x18, 0xe0
.byte 0x0f, 0x18, 0x20
.byte 0x66, 0x0f, 0x19, 0x00
.byte 0xf3, 0x0f, 0x1f, 0xc0
@64 .byte 0x48, 0x0f, 0x19, 0xc0
@64 .byte 0x41, 0x0f, 0x1a, 0x07
# The table registers with a 16-bit operand size, the x87 environment in its 16-bit layout.
@32 .byte 0x66, 0x0f, 0x01, 0x00
@32 .byte 0x66, 0x0f, 0x01, 0x10
@32 .byte 0x66, 0xd9, 0x30
@32 .byte 0x66, 0xdd, 0x20
# Register and memory forms of one template line each.
bswap eax
movzx eax, byte ptr [ecx]
movzx eax, cl
bt dword ptr [eax], ecx
bt eax, ecx
tzcnt eax, [ecx]
tzcnt eax, ecx
cmovz eax, [ecx]
cmovz eax, ecx

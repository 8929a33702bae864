# x87 instructions.
fadd dword ptr [eax]
fadd qword ptr [eax]
fmul dword ptr [ebx+4]
fcom qword ptr [ecx]
fcomp dword ptr [ecx]
fsub qword ptr [edx]
fsubr dword ptr [edx]
fdiv qword ptr [esi]
fdivr dword ptr [edi]
fiadd dword ptr [eax]
fimul word ptr [eax]
ficom dword ptr [eax]
ficomp word ptr [eax]
fisub dword ptr [eax]
fisubr word ptr [eax]
fidiv dword ptr [eax]
fidivr word ptr [eax]
fadd st, st(1)
fmul st, st(2)
fcom st(3)
fcomp st(4)
fsub st, st(5)
fsubr st, st(6)
fdiv st, st(7)
fdivr st, st(1)
fld dword ptr [eax]
fld qword ptr [eax]
fld tbyte ptr [eax]
fst dword ptr [eax]
fst qword ptr [eax]
fstp dword ptr [eax]
fstp qword ptr [eax]
fstp tbyte ptr [eax]
fldenv [eax]
fldcw [eax]
fnstenv [eax]
fstenv [eax]
fnstcw [eax]
fstcw [eax]
fld st(1)
fxch st(2)
fnop
fchs
fabs
ftst
fxam
fld1
fldl2t
fldl2e
fldpi
fldlg2
fldln2
fldz
f2xm1
fyl2x
fptan
fpatan
fxtract
fprem1
fdecstp
fincstp
fprem
fyl2xp1
fsqrt
fsincos
frndint
fscale
fsin
fcos
fcmovb st, st(1)
fcmove st, st(2)
fcmovbe st, st(3)
fcmovu st, st(4)
fucompp
fild dword ptr [eax]
fild word ptr [eax]
fild qword ptr [eax]
fisttp dword ptr [eax]
fisttp qword ptr [eax]
fisttp word ptr [eax]
fist dword ptr [eax]
fistp dword ptr [eax]
fistp qword ptr [eax]
fist word ptr [eax]
fcmovnb st, st(1)
fcmovne st, st(2)
fcmovnbe st, st(3)
fcmovnu st, st(4)
fnclex
fclex
fninit
finit
fucomi st, st(1)
fcomi st, st(2)
fadd st(1), st
fmul st(2), st
frstor [eax]
fnsave [eax]
fsave [eax]
fnstsw [eax]
fstsw [eax]
fnstsw ax
fstsw ax
ffree st(1)
fst st(2)
fstp st(3)
fucom st(4)
fucomp st(5)
faddp st(1), st
fmulp st(2), st
fcompp
fsubp st(1), st
fsubrp st(2), st
fdivp st(3), st
fdivrp st(4), st
fbld tbyte ptr [eax]
fbstp tbyte ptr [eax]
fucomip st, st(1)
fcomip st, st(2)
fwait

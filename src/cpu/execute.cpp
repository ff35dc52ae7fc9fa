// The opcode table and the execution loop.
#include <algorithm>

#include "cpu/alu_ops.h"
#include "cpu/control_ops.h"
#include "cpu/cpu.h"
#include "cpu/cpu_access.h"
#include "cpu/extension_ops.h"
#include "cpu/move_ops.h"
#include "cpu/shift_ops.h"
#include "cpu/stack_ops.h"
#include "cpu/string_ops.h"
#include "cpu/system_ops.h"

namespace tarvo::cpu {

namespace {

using namespace ops;

// Zero-cost steps a slice may run beyond its budget before it is ended (see ZeroCostStep).
constexpr std::int64_t kFreeStepSlack = 1024;

void RunPrefixedInstruction(Console& c, std::uint8_t first);

template <std::uint8_t Byte>
void Prefix(Console& c) {
  RunPrefixedInstruction(c, Byte);
}

// clang-format off
constexpr std::array<Handler, 256> kOpcodeTable = {
  // 00-0F: ADD, PUSH/POP ES, OR, PUSH CS, extension page
  AluRmReg<kAdd, false>, AluRmReg<kAdd, true>, AluRegRm<kAdd, false>, AluRegRm<kAdd, true>,
  AluAccImm<kAdd, false>, AluAccImm<kAdd, true>, PushSeg<kES>, PopSeg<kES>,
  AluRmReg<kOr, false>, AluRmReg<kOr, true>, AluRegRm<kOr, false>, AluRegRm<kOr, true>,
  AluAccImm<kOr, false>, AluAccImm<kOr, true>, PushSeg<kCS>, ExtensionPage,
  // 10-1F: ADC, PUSH/POP SS, SBB, PUSH/POP DS
  AluRmReg<kAdc, false>, AluRmReg<kAdc, true>, AluRegRm<kAdc, false>, AluRegRm<kAdc, true>,
  AluAccImm<kAdc, false>, AluAccImm<kAdc, true>, PushSeg<kSS>, PopSeg<kSS>,
  AluRmReg<kSbb, false>, AluRmReg<kSbb, true>, AluRegRm<kSbb, false>, AluRegRm<kSbb, true>,
  AluAccImm<kSbb, false>, AluAccImm<kSbb, true>, PushSeg<kDS>, PopSeg<kDS>,
  // 20-2F: AND, ES:, DAA, SUB, CS:, DAS
  AluRmReg<kAnd, false>, AluRmReg<kAnd, true>, AluRegRm<kAnd, false>, AluRegRm<kAnd, true>,
  AluAccImm<kAnd, false>, AluAccImm<kAnd, true>, Prefix<0x26>, DecimalAdjust<false>,
  AluRmReg<kSub, false>, AluRmReg<kSub, true>, AluRegRm<kSub, false>, AluRegRm<kSub, true>,
  AluAccImm<kSub, false>, AluAccImm<kSub, true>, Prefix<0x2E>, DecimalAdjust<true>,
  // 30-3F: XOR, SS:, AAA, CMP, DS:, AAS
  AluRmReg<kXor, false>, AluRmReg<kXor, true>, AluRegRm<kXor, false>, AluRegRm<kXor, true>,
  AluAccImm<kXor, false>, AluAccImm<kXor, true>, Prefix<0x36>, AsciiAdjust<false>,
  AluRmReg<kCmp, false>, AluRmReg<kCmp, true>, AluRegRm<kCmp, false>, AluRegRm<kCmp, true>,
  AluAccImm<kCmp, false>, AluAccImm<kCmp, true>, Prefix<0x3E>, AsciiAdjust<true>,
  // 40-4F: INC, DEC word register
  IncReg<kAX>, IncReg<kCX>, IncReg<kDX>, IncReg<kBX>,
  IncReg<kSP>, IncReg<kBP>, IncReg<kSI>, IncReg<kDI>,
  DecReg<kAX>, DecReg<kCX>, DecReg<kDX>, DecReg<kBX>,
  DecReg<kSP>, DecReg<kBP>, DecReg<kSI>, DecReg<kDI>,
  // 50-5F: PUSH, POP word register
  PushReg<kAX>, PushReg<kCX>, PushReg<kDX>, PushReg<kBX>,
  PushReg<kSP>, PushReg<kBP>, PushReg<kSI>, PushReg<kDI>,
  PopReg<kAX>, PopReg<kCX>, PopReg<kDX>, PopReg<kBX>,
  PopReg<kSP>, PopReg<kBP>, PopReg<kSI>, PopReg<kDI>,
  // 60-6F: PUSHA, POPA, BOUND, -, repeat while CF clear / set, -, -, PUSH, IMUL, INS, OUTS
  PushAll, PopAll, Bound, Undefined,
  Prefix<0x64>, Prefix<0x65>, Undefined, Undefined,
  PushImm<true>, ImulImm<true>, PushImm<false>, ImulImm<false>,
  StringOnce<kIns, false>, StringOnce<kIns, true>, StringOnce<kOuts, false>, StringOnce<kOuts, true>,
  // 70-7F: conditional jumps JO JNO JB JNB JE JNE JBE JA JS JNS JP JNP JL JGE JLE JG
  JumpIf<0x0>, JumpIf<0x1>, JumpIf<0x2>, JumpIf<0x3>,
  JumpIf<0x4>, JumpIf<0x5>, JumpIf<0x6>, JumpIf<0x7>,
  JumpIf<0x8>, JumpIf<0x9>, JumpIf<0xA>, JumpIf<0xB>,
  JumpIf<0xC>, JumpIf<0xD>, JumpIf<0xE>, JumpIf<0xF>,
  // 80-8F: immediate group, TEST, XCHG, MOV, MOV sreg, LEA, POP r/m
  AluGroup<false, 1>, AluGroup<true, 2>, AluGroup<false, 1>, AluGroup<true, 3>,
  TestRmReg<false>, TestRmReg<true>, XchgRmReg<false>, XchgRmReg<true>,
  MovRmReg<false>, MovRmReg<true>, MovRegRm<false>, MovRegRm<true>,
  MovRmSreg, Lea, MovSregRm, PopRm,
  // 90-9F: NOP, XCHG AX, CBW, CWD, CALL far, WAIT, PUSHF, POPF, SAHF, LAHF
  Nop, XchgAx<kCX>, XchgAx<kDX>, XchgAx<kBX>,
  XchgAx<kSP>, XchgAx<kBP>, XchgAx<kSI>, XchgAx<kDI>,
  Cbw, Cwd, CallFar, Wait,
  PushF, PopF, Sahf, Lahf,
  // A0-AF: MOV direct, MOVS, CMPS, TEST acc, STOS, LODS, SCAS
  MovDirect<false, false>, MovDirect<true, false>, MovDirect<false, true>, MovDirect<true, true>,
  StringOnce<kMovs, false>, StringOnce<kMovs, true>, StringOnce<kCmps, false>, StringOnce<kCmps, true>,
  TestAccImm<false>, TestAccImm<true>, StringOnce<kStos, false>, StringOnce<kStos, true>,
  StringOnce<kLods, false>, StringOnce<kLods, true>, StringOnce<kScas, false>, StringOnce<kScas, true>,
  // B0-BF: MOV register, immediate
  MovReg8Imm<0>, MovReg8Imm<1>, MovReg8Imm<2>, MovReg8Imm<3>,
  MovReg8Imm<4>, MovReg8Imm<5>, MovReg8Imm<6>, MovReg8Imm<7>,
  MovReg16Imm<kAX>, MovReg16Imm<kCX>, MovReg16Imm<kDX>, MovReg16Imm<kBX>,
  MovReg16Imm<kSP>, MovReg16Imm<kBP>, MovReg16Imm<kSI>, MovReg16Imm<kDI>,
  // C0-CF: shifts by imm8, RET, LES, LDS, MOV imm, ENTER, LEAVE, RETF, INT3, INT, INTO, IRET
  ShiftCountedBy<false, true>, ShiftCountedBy<true, true>, ReturnNear<true>, ReturnNear<false>,
  LoadFarPointer<kES>, LoadFarPointer<kDS>, MovRmImm<false>, MovRmImm<true>,
  Enter, Leave, ReturnFar<true>, ReturnFar<false>,
  Int3, IntImm, IntOverflow, InterruptReturn,
  // D0-DF: shifts by 1 and by CL, AAM, AAD, SALC, XLAT, escapes
  ShiftByOne<false>, ShiftByOne<true>, ShiftCountedBy<false, false>, ShiftCountedBy<true, false>,
  Aam, Aad, Salc, Xlat,
  Escape, Escape, Escape, Escape,
  Escape, Escape, Escape, Escape,
  // E0-EF: LOOPNE, LOOPE, LOOP, JCXZ, IN/OUT imm, CALL, JMP near/far/short, IN/OUT DX
  Loop<0>, Loop<1>, Loop<2>, Loop<3>,
  In<false, false>, In<true, false>, Out<false, false>, Out<true, false>,
  CallNear, JumpNear, JumpFar, JumpShort,
  In<false, true>, In<true, true>, Out<false, true>, Out<true, true>,
  // F0-FF: LOCK, -, REPNE, REP, HLT, CMC, group F6/F7, CLC STC CLI STI CLD STD, FE, FF
  Lock, Undefined, Prefix<0xF2>, Prefix<0xF3>,
  Halt, FlagControl<0xF5>, GroupF6<false>, GroupF6<true>,
  FlagControl<0xF8>, FlagControl<0xF9>, FlagControl<0xFA>, FlagControl<0xFB>,
  FlagControl<0xFC>, FlagControl<0xFD>, GroupFE, GroupFF,
};
// clang-format on

void RunPrefixedInstruction(Console& c, std::uint8_t first) {
  RunPrefixed(c, first, kOpcodeTable.data());
}

}  // namespace

std::int32_t RunCpu(Console& console, std::int32_t budget) {
  CpuState& cpu = console.cpu;
  cpu.cycleCounter = budget;
  cpu.freeStepsLeft = std::int64_t{std::max(budget, 0)} + kFreeStepSlack;
  while (cpu.cycleCounter >= 0) {
    const std::uint8_t opcode = Fetch8(console);
    kOpcodeTable[opcode](console);
  }
  return static_cast<std::int32_t>(std::int64_t{budget} - cpu.cycleCounter);
}

}  // namespace tarvo::cpu

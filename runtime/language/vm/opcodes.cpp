#include "language/vm/opcodes.h"

#include "layer/codepage.h"

namespace qx {

namespace {

constexpr OpcodeInfo kTable[kOpcodeCount] = {
    {0, "END", ""},
    {1, "STOP", ""},
    {2, "DUP", ""},
    {3, "DROP", ""},
    {4, "PUSHI16", "w"},
    {5, "PUSHI32", "d"},
    {6, "PUSHR4", "r"},
    {7, "PUSHR8", "q"},
    {8, "PUSHSTR", "n"},
    {9, "REF.BIND", "l"},
    {10, "REF", "l"},
    {11, "REF.TYPE", "l"},
    {12, "REF.DESC4", "l"},
    {13, "VAL.BIND", "l"},
    {14, "VAL", "l"},
    {15, "LD.U8", "l"},
    {16, "LD.I16", "l"},
    {17, "LD.I32", "l"},
    {18, "LD.R4", "l"},
    {19, "LD.R8", "l"},
    {20, "LD.STR", "l"},
    {21, "ST.I32", "l"},
    {22, "ST.U8", "l"},
    {23, "ST.I16", "l"},
    {24, "ST.4", "l"},
    {25, "ST.4B", "l"},
    {26, "ST.8", "l"},
    {27, "ST.STR", "l"},
    {28, "CV.ANY>I16", ""},
    {29, "CV.I32>I16", ""},
    {30, "CV.R4>I16", ""},
    {31, "CV.R8>I16", ""},
    {32, "CV.I16>I32", ""},
    {33, "CV.ANY>I32", ""},
    {34, "CV.R4>I32", ""},
    {35, "CV.R8>I32", ""},
    {36, "CV.INT>R4", ""},
    {37, "CV.I32>R4", ""},
    {38, "CV.ANY>R4", ""},
    {39, "CV.R8>R4", ""},
    {40, "CV.INT>R8", ""},
    {41, "CV.I32>R8", ""},
    {42, "CV.R4>R8", ""},
    {43, "CV.ANY>R8", ""},
    {44, "CV.ANY>STR", ""},
    {45, "NEG", ""},
    {46, "NEG.I16", ""},
    {47, "NEG.I32", ""},
    {48, "NEG.R8", ""},
    {49, "ADD", ""},
    {50, "ADD.I16", ""},
    {51, "ADD.I32", ""},
    {52, "ADD.R8", ""},
    {53, "CONCAT", ""},
    {54, "SUB", ""},
    {55, "SUB.I16", ""},
    {56, "SUB.I32", ""},
    {57, "SUB.R8", ""},
    {58, "MUL", ""},
    {59, "MUL.I16", ""},
    {60, "MUL.I32", ""},
    {61, "MUL.R8", ""},
    {62, "DIV", ""},
    {63, "DIV.I16", ""},
    {64, "DIV.I32", ""},
    {65, "DIV.R8", ""},
    {66, "NE", ""},
    {67, "NE.I16", ""},
    {68, "NE.I32", ""},
    {69, "NE.R8", ""},
    {70, "LT", ""},
    {71, "LT.I16", ""},
    {72, "LT.I32", ""},
    {73, "LT.R8", ""},
    {74, "LE", ""},
    {75, "LE.I16", ""},
    {76, "LE.I32", ""},
    {77, "LE.R8", ""},
    {78, "EQ", ""},
    {79, "EQ.I16", ""},
    {80, "EQ.I32", ""},
    {81, "EQ.R8", ""},
    {82, "GE", ""},
    {83, "GE.I16", ""},
    {84, "GE.I32", ""},
    {85, "GE.R8", ""},
    {86, "GT", ""},
    {87, "GT.I16", ""},
    {88, "GT.I32", ""},
    {89, "GT.R8", ""},
    {90, "AND", ""},
    {91, "AND.I16", ""},
    {92, "OR", ""},
    {93, "OR.I16", ""},
    {94, "NOT", ""},
    {95, "NOT.I16", ""},
    {96, "IDX.VAL", ""},
    {97, "IDX.VAL2", ""},
    {98, "IDX.REF", ""},
    {99, "IDX.REF2", ""},
    {100, "INC", ""},
    {101, "INC.I16", ""},
    {102, "INC.R8", ""},
    {103, "ADDEQ", ""},
    {104, "ADDEQ.I16", ""},
    {105, "ADDEQ.R8", ""},
    {106, "INCL.I16", "l"},
    {107, "INCL.I32", "l"},
    {108, "ADDL.I16", "l"},
    {109, "ADDL.I32I16", "l"},
    {110, "ADDL.I32", "l"},
    {111, "DEC", ""},
    {112, "DEC.I16", ""},
    {113, "DEC.R8", ""},
    {114, "SUBEQ", ""},
    {115, "SUBEQ.I16", ""},
    {116, "SUBEQ.R8", ""},
    {117, "DECL.I16", "l"},
    {118, "DECL.I32", "l"},
    {119, "SUBL.I16", "l"},
    {120, "SUBL.I32I16", "l"},
    {121, "SUBL.I32", "l"},
    {122, "INDIR.VAL", ""},
    {123, "INDIR.REF", ""},
    {124, "ADDROF", ""},
    {125, "LOOSEEQ", ""},
    {126, "MOD", ""},
    {127, "MOD.I16", ""},
    {128, "MOD.I32", ""},
    {129, "LEN", ""},
    {130, "JMP", "o"},
    {131, "JZ", "o"},
    {132, "JZ.I16", "o"},
    {133, "ASSIGN", ""},
    {134, "ASSIGN.I16", ""},
    {135, "ASSIGN.8", ""},
    {136, "PROP", "b"},
    {137, "CHARAT", ""},
    {138, "MID.FL", ""},
    {139, "MID.FC", ""},
    {140, "LEFTTO", ""},
    {141, "FROM", ""},
    {142, "SETEXIT", "o"},
    {143, "ENDGLOBALS", ""},
    {144, "OPT.BEGIN", "lo"},
    {145, "OPT.END", ""},
    {146, "ONERROR", "o"},
    {147, "ERRNO", ""},
    {148, "CALLF", "fb"},
    {149, "RESULT", ""},
    {150, "NORESULT", ""},
    {151, "SQLBIND", "b"},
    {152, "RES.RESERVE", ""},
    {153, "RES.UNDER", ""},
    {154, "RES.NONE", ""},
    {155, "CALLN", "lb"},
    {156, "RETVAL", ""},
    {157, "THIS", ""},
    {158, "NEW", "lb"},
    {159, "DELETE", ""},
    {160, "MEMBER", "Lb"},
    {161, "MEMBER.ANC", "LLb"},
    {162, "METHOD", "L"},
    {163, "METHOD.ANC", "lL"},
    {164, "CALLM.M1", "b"},
    {165, "CTOR.PREP.L", "ll"},
    {166, "CTOR.L", "ll"},
    {167, "DTOR.L", "l"},
    {168, "CTOR.MEMBERS", "w"},
    {169, "DTOR.MEMBERS", ""},
    {170, "CTOR.ARRAY", "llw"},
    {171, "DTOR.ARRAY", "ls"},
    {172, "CTOR.PREP.MEMBER", "ll"},
    {173, "FOR.TEST", "lbo"},
    {174, "FOR.TEST.I16", "lbo"},
    {175, "FOR.TEST.I32", "lbo"},
    {176, "FOR.STEP", "lso"},
    {177, "FOR.STEP.R8", "lqo"},
    {178, "FOR.STEP.I16", "lwo"},
    {179, "FOR.STEP.I32", "lso"},
    {180, "DROP2", ""},
    {181, "DROP.NA", ""},
    {182, "AUTO.NEW.L", "l"},
    {183, "AUTO.REL.L", "l"},
    {184, "AUTO.PROP", "zb"},
    {185, "AUTO.METHOD", "z"},
    {186, "AUTO.INVOKE", "b"},
    {187, "AUTO.PUT", ""},
    {188, "AUTO.NEW", ""},
    {189, "AUTO.REL", ""},
    {190, "SIZEOF", ""},
    {191, "EMPTY", ""},
    {192, "METHOD.CLASS", "lL"},
    {193, "METHOD.THISCLASS", "L"},
    {194, "CALLM", "b"},
    {195, "CMEMBER", "lLb"},
    {196, "CMEMBER.THIS", "Lb"},
    {197, "METHCTX", "m"},
    {198, "CTOR.MEMBER", "lb"},
    {199, "ERRINFO", "b"},
    {200, "DYN.NEW.L", "ldb"},
    {201, "DYN.FREE.L", "l"},
    {202, "DYN.IDX", "bb"},
    {203, "DYN.RESIZE", "b"},
    {204, "CALLW", "zzb"},
    {205, "CALLW.END", ""},
    {206, "DYN.NEW", "db"},
};

// Sub-codes of 197: 0 return flag; 1 reference, member; 2 none; 3 class local,
// member; 4 class local, member, reference; 5 member; 6 member, reference.
constexpr const char* kMethodContext[kMethodContextSubCodes] = {"b", "bl", "", "lL", "lLb", "L", "Lb"};

bool same_mnemonic(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (win::cp1252_upper(static_cast<unsigned char>(a[i])) !=
            win::cp1252_upper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

bool take(const std::uint8_t* code, std::size_t size, std::size_t& at, char kind, Instruction& out) {
    std::size_t n = operand_size(kind);
    if (at + n > size || out.count >= kMaxOperands)
        return false;
    std::uint64_t raw = 0;
    for (std::size_t k = 0; k < n; ++k)
        raw |= std::uint64_t(code[at + k]) << (8 * k);
    out.operands[out.count++] = {kind, at, raw};
    at += n;
    return true;
}

} // namespace

const OpcodeInfo* opcode_info(std::uint8_t op) { return op < kOpcodeCount ? &kTable[op] : nullptr; }

const OpcodeInfo* opcode_by_mnemonic(std::string_view mnemonic) {
    for (const auto& e : kTable)
        if (same_mnemonic(mnemonic, e.mnemonic))
            return &e;
    return nullptr;
}

const char* method_context_operands(std::uint8_t sub_code) {
    return sub_code < kMethodContextSubCodes ? kMethodContext[sub_code] : nullptr;
}

std::size_t operand_size(char kind) {
    switch (kind) {
    case operand::U8:
    case operand::MethodContext:
        return 1;
    case operand::U32:
    case operand::F32:
        return 4;
    case operand::F64:
        return 8;
    default:
        return 2;
    }
}

DecodeStatus decode_instruction(const std::uint8_t* code, std::size_t size, std::size_t at,
                                Instruction& out) {
    out = Instruction{};
    if (at >= size)
        return DecodeStatus::truncated;
    const OpcodeInfo* info = opcode_info(code[at]);
    if (!info)
        return DecodeStatus::unknown_opcode;
    out.op = info->number;
    out.offset = at;
    std::size_t pos = at + 1;
    for (const char* k = info->operands; *k; ++k) {
        if (!take(code, size, pos, *k, out))
            return DecodeStatus::truncated;
        if (*k == operand::MethodContext) {
            const char* sub = method_context_operands(static_cast<std::uint8_t>(out.operands[out.count - 1].raw));
            if (!sub)
                return DecodeStatus::bad_sub_code;
            for (; *sub; ++sub)
                if (!take(code, size, pos, *sub, out))
                    return DecodeStatus::truncated;
        }
    }
    out.length = pos - at;
    return DecodeStatus::ok;
}

} // namespace qx

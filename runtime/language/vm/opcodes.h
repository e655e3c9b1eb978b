// The one opcode table: number, mnemonic and operand layout of every opcode
// of the compiled code. The block validator, the interpreter's decoder, the
// assembler and the disassembler all read it, so that they cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qx {

// Operand kinds, one character each in an opcode's layout string.
namespace operand {
constexpr char Local = 'l';         // i16 index into the locals table
constexpr char MemberLocal = 'L';   // u16 index into the locals table (members, methods, classes)
constexpr char U16 = 'w';
constexpr char I16 = 's';
constexpr char U8 = 'b';
constexpr char U32 = 'd';
constexpr char F32 = 'r';           // 4 bytes of a 4-byte real
constexpr char F64 = 'q';           // 8 bytes of an 8-byte real
constexpr char Code = 'o';          // u16 offset from the start of the code
constexpr char Text = 'n';          // u16 name-area offset of a string constant {u16 length, bytes}
constexpr char Name = 'z';          // u16 name-area offset of a zero-terminated name
constexpr char Function = 'f';      // u16 built-in function code (library << 8 | record + 1)
constexpr char MethodContext = 'm'; // u8 sub-code of opcode 197, then the sub-code's operands
} // namespace operand

// The table itself, one X(NAME, NUMBER, MNEMONIC, OPERANDS) per opcode in
// the order of their numbers. NAME is the mnemonic with "." written "_" and
// ">" written "_TO_"; it names the opcode in code as Op::NAME.
// clang-format off
#define QX_OPCODE_TABLE(X) \
    X(END,                0, "END", "") \
    X(STOP,               1, "STOP", "") \
    X(DUP,                2, "DUP", "") \
    X(DROP,               3, "DROP", "") \
    X(PUSHI16,            4, "PUSHI16", "w") \
    X(PUSHI32,            5, "PUSHI32", "d") \
    X(PUSHR4,             6, "PUSHR4", "r") \
    X(PUSHR8,             7, "PUSHR8", "q") \
    X(PUSHSTR,            8, "PUSHSTR", "n") \
    X(REF_BIND,           9, "REF.BIND", "l") \
    X(REF,               10, "REF", "l") \
    X(REF_TYPE,          11, "REF.TYPE", "l") \
    X(REF_DESC4,         12, "REF.DESC4", "l") \
    X(VAL_BIND,          13, "VAL.BIND", "l") \
    X(VAL,               14, "VAL", "l") \
    X(LD_U8,             15, "LD.U8", "l") \
    X(LD_I16,            16, "LD.I16", "l") \
    X(LD_I32,            17, "LD.I32", "l") \
    X(LD_R4,             18, "LD.R4", "l") \
    X(LD_R8,             19, "LD.R8", "l") \
    X(LD_STR,            20, "LD.STR", "l") \
    X(ST_I32,            21, "ST.I32", "l") \
    X(ST_U8,             22, "ST.U8", "l") \
    X(ST_I16,            23, "ST.I16", "l") \
    X(ST_4,              24, "ST.4", "l") \
    X(ST_4B,             25, "ST.4B", "l") \
    X(ST_8,              26, "ST.8", "l") \
    X(ST_STR,            27, "ST.STR", "l") \
    X(CV_ANY_TO_I16,     28, "CV.ANY>I16", "") \
    X(CV_I32_TO_I16,     29, "CV.I32>I16", "") \
    X(CV_R4_TO_I16,      30, "CV.R4>I16", "") \
    X(CV_R8_TO_I16,      31, "CV.R8>I16", "") \
    X(CV_I16_TO_I32,     32, "CV.I16>I32", "") \
    X(CV_ANY_TO_I32,     33, "CV.ANY>I32", "") \
    X(CV_R4_TO_I32,      34, "CV.R4>I32", "") \
    X(CV_R8_TO_I32,      35, "CV.R8>I32", "") \
    X(CV_INT_TO_R4,      36, "CV.INT>R4", "") \
    X(CV_I32_TO_R4,      37, "CV.I32>R4", "") \
    X(CV_ANY_TO_R4,      38, "CV.ANY>R4", "") \
    X(CV_R8_TO_R4,       39, "CV.R8>R4", "") \
    X(CV_INT_TO_R8,      40, "CV.INT>R8", "") \
    X(CV_I32_TO_R8,      41, "CV.I32>R8", "") \
    X(CV_R4_TO_R8,       42, "CV.R4>R8", "") \
    X(CV_ANY_TO_R8,      43, "CV.ANY>R8", "") \
    X(CV_ANY_TO_STR,     44, "CV.ANY>STR", "") \
    X(NEG,               45, "NEG", "") \
    X(NEG_I16,           46, "NEG.I16", "") \
    X(NEG_I32,           47, "NEG.I32", "") \
    X(NEG_R8,            48, "NEG.R8", "") \
    X(ADD,               49, "ADD", "") \
    X(ADD_I16,           50, "ADD.I16", "") \
    X(ADD_I32,           51, "ADD.I32", "") \
    X(ADD_R8,            52, "ADD.R8", "") \
    X(CONCAT,            53, "CONCAT", "") \
    X(SUB,               54, "SUB", "") \
    X(SUB_I16,           55, "SUB.I16", "") \
    X(SUB_I32,           56, "SUB.I32", "") \
    X(SUB_R8,            57, "SUB.R8", "") \
    X(MUL,               58, "MUL", "") \
    X(MUL_I16,           59, "MUL.I16", "") \
    X(MUL_I32,           60, "MUL.I32", "") \
    X(MUL_R8,            61, "MUL.R8", "") \
    X(DIV,               62, "DIV", "") \
    X(DIV_I16,           63, "DIV.I16", "") \
    X(DIV_I32,           64, "DIV.I32", "") \
    X(DIV_R8,            65, "DIV.R8", "") \
    X(NE,                66, "NE", "") \
    X(NE_I16,            67, "NE.I16", "") \
    X(NE_I32,            68, "NE.I32", "") \
    X(NE_R8,             69, "NE.R8", "") \
    X(LT,                70, "LT", "") \
    X(LT_I16,            71, "LT.I16", "") \
    X(LT_I32,            72, "LT.I32", "") \
    X(LT_R8,             73, "LT.R8", "") \
    X(LE,                74, "LE", "") \
    X(LE_I16,            75, "LE.I16", "") \
    X(LE_I32,            76, "LE.I32", "") \
    X(LE_R8,             77, "LE.R8", "") \
    X(EQ,                78, "EQ", "") \
    X(EQ_I16,            79, "EQ.I16", "") \
    X(EQ_I32,            80, "EQ.I32", "") \
    X(EQ_R8,             81, "EQ.R8", "") \
    X(GE,                82, "GE", "") \
    X(GE_I16,            83, "GE.I16", "") \
    X(GE_I32,            84, "GE.I32", "") \
    X(GE_R8,             85, "GE.R8", "") \
    X(GT,                86, "GT", "") \
    X(GT_I16,            87, "GT.I16", "") \
    X(GT_I32,            88, "GT.I32", "") \
    X(GT_R8,             89, "GT.R8", "") \
    X(AND,               90, "AND", "") \
    X(AND_I16,           91, "AND.I16", "") \
    X(OR,                92, "OR", "") \
    X(OR_I16,            93, "OR.I16", "") \
    X(NOT,               94, "NOT", "") \
    X(NOT_I16,           95, "NOT.I16", "") \
    X(IDX_VAL,           96, "IDX.VAL", "") \
    X(IDX_VAL2,          97, "IDX.VAL2", "") \
    X(IDX_REF,           98, "IDX.REF", "") \
    X(IDX_REF2,          99, "IDX.REF2", "") \
    X(INC,              100, "INC", "") \
    X(INC_I16,          101, "INC.I16", "") \
    X(INC_R8,           102, "INC.R8", "") \
    X(ADDEQ,            103, "ADDEQ", "") \
    X(ADDEQ_I16,        104, "ADDEQ.I16", "") \
    X(ADDEQ_R8,         105, "ADDEQ.R8", "") \
    X(INCL_I16,         106, "INCL.I16", "l") \
    X(INCL_I32,         107, "INCL.I32", "l") \
    X(ADDL_I16,         108, "ADDL.I16", "l") \
    X(ADDL_I32I16,      109, "ADDL.I32I16", "l") \
    X(ADDL_I32,         110, "ADDL.I32", "l") \
    X(DEC,              111, "DEC", "") \
    X(DEC_I16,          112, "DEC.I16", "") \
    X(DEC_R8,           113, "DEC.R8", "") \
    X(SUBEQ,            114, "SUBEQ", "") \
    X(SUBEQ_I16,        115, "SUBEQ.I16", "") \
    X(SUBEQ_R8,         116, "SUBEQ.R8", "") \
    X(DECL_I16,         117, "DECL.I16", "l") \
    X(DECL_I32,         118, "DECL.I32", "l") \
    X(SUBL_I16,         119, "SUBL.I16", "l") \
    X(SUBL_I32I16,      120, "SUBL.I32I16", "l") \
    X(SUBL_I32,         121, "SUBL.I32", "l") \
    X(INDIR_VAL,        122, "INDIR.VAL", "") \
    X(INDIR_REF,        123, "INDIR.REF", "") \
    X(ADDROF,           124, "ADDROF", "") \
    X(LOOSEEQ,          125, "LOOSEEQ", "") \
    X(MOD,              126, "MOD", "") \
    X(MOD_I16,          127, "MOD.I16", "") \
    X(MOD_I32,          128, "MOD.I32", "") \
    X(LEN,              129, "LEN", "") \
    X(JMP,              130, "JMP", "o") \
    X(JZ,               131, "JZ", "o") \
    X(JZ_I16,           132, "JZ.I16", "o") \
    X(ASSIGN,           133, "ASSIGN", "") \
    X(ASSIGN_I16,       134, "ASSIGN.I16", "") \
    X(ASSIGN_8,         135, "ASSIGN.8", "") \
    X(PROP,             136, "PROP", "b") \
    X(CHARAT,           137, "CHARAT", "") \
    X(MID_FL,           138, "MID.FL", "") \
    X(MID_FC,           139, "MID.FC", "") \
    X(LEFTTO,           140, "LEFTTO", "") \
    X(FROM,             141, "FROM", "") \
    X(SETEXIT,          142, "SETEXIT", "o") \
    X(ENDGLOBALS,       143, "ENDGLOBALS", "") \
    X(OPT_BEGIN,        144, "OPT.BEGIN", "lo") \
    X(OPT_END,          145, "OPT.END", "") \
    X(ONERROR,          146, "ONERROR", "o") \
    X(ERRNO,            147, "ERRNO", "") \
    X(CALLF,            148, "CALLF", "fb") \
    X(RESULT,           149, "RESULT", "") \
    X(NORESULT,         150, "NORESULT", "") \
    X(SQLBIND,          151, "SQLBIND", "b") \
    X(RES_RESERVE,      152, "RES.RESERVE", "") \
    X(RES_UNDER,        153, "RES.UNDER", "") \
    X(RES_NONE,         154, "RES.NONE", "") \
    X(CALLN,            155, "CALLN", "lb") \
    X(RETVAL,           156, "RETVAL", "") \
    X(THIS,             157, "THIS", "") \
    X(NEW,              158, "NEW", "lb") \
    X(DELETE,           159, "DELETE", "") \
    X(MEMBER,           160, "MEMBER", "Lb") \
    X(MEMBER_ANC,       161, "MEMBER.ANC", "LLb") \
    X(METHOD,           162, "METHOD", "L") \
    X(METHOD_ANC,       163, "METHOD.ANC", "lL") \
    X(CALLM_M1,         164, "CALLM.M1", "b") \
    X(CTOR_PREP_L,      165, "CTOR.PREP.L", "ll") \
    X(CTOR_L,           166, "CTOR.L", "ll") \
    X(DTOR_L,           167, "DTOR.L", "l") \
    X(CTOR_MEMBERS,     168, "CTOR.MEMBERS", "w") \
    X(DTOR_MEMBERS,     169, "DTOR.MEMBERS", "") \
    X(CTOR_ARRAY,       170, "CTOR.ARRAY", "llw") \
    X(DTOR_ARRAY,       171, "DTOR.ARRAY", "ls") \
    X(CTOR_PREP_MEMBER, 172, "CTOR.PREP.MEMBER", "ll") \
    X(FOR_TEST,         173, "FOR.TEST", "lbo") \
    X(FOR_TEST_I16,     174, "FOR.TEST.I16", "lbo") \
    X(FOR_TEST_I32,     175, "FOR.TEST.I32", "lbo") \
    X(FOR_STEP,         176, "FOR.STEP", "lso") \
    X(FOR_STEP_R8,      177, "FOR.STEP.R8", "lqo") \
    X(FOR_STEP_I16,     178, "FOR.STEP.I16", "lwo") \
    X(FOR_STEP_I32,     179, "FOR.STEP.I32", "lso") \
    X(DROP2,            180, "DROP2", "") \
    X(DROP_NA,          181, "DROP.NA", "") \
    X(AUTO_NEW_L,       182, "AUTO.NEW.L", "l") \
    X(AUTO_REL_L,       183, "AUTO.REL.L", "l") \
    X(AUTO_PROP,        184, "AUTO.PROP", "zb") \
    X(AUTO_METHOD,      185, "AUTO.METHOD", "z") \
    X(AUTO_INVOKE,      186, "AUTO.INVOKE", "b") \
    X(AUTO_PUT,         187, "AUTO.PUT", "") \
    X(AUTO_NEW,         188, "AUTO.NEW", "") \
    X(AUTO_REL,         189, "AUTO.REL", "") \
    X(SIZEOF,           190, "SIZEOF", "") \
    X(EMPTY,            191, "EMPTY", "") \
    X(METHOD_CLASS,     192, "METHOD.CLASS", "lL") \
    X(METHOD_THISCLASS, 193, "METHOD.THISCLASS", "L") \
    X(CALLM,            194, "CALLM", "b") \
    X(CMEMBER,          195, "CMEMBER", "lLb") \
    X(CMEMBER_THIS,     196, "CMEMBER.THIS", "Lb") \
    X(METHCTX,          197, "METHCTX", "m") \
    X(CTOR_MEMBER,      198, "CTOR.MEMBER", "lb") \
    X(ERRINFO,          199, "ERRINFO", "b") \
    X(DYN_NEW_L,        200, "DYN.NEW.L", "ldb") \
    X(DYN_FREE_L,       201, "DYN.FREE.L", "l") \
    X(DYN_IDX,          202, "DYN.IDX", "bb") \
    X(DYN_RESIZE,       203, "DYN.RESIZE", "b") \
    X(CALLW,            204, "CALLW", "zzb") \
    X(CALLW_END,        205, "CALLW.END", "") \
    X(DYN_NEW,          206, "DYN.NEW", "db")
// clang-format on

enum class Op : std::uint8_t {
#define QX_OPCODE_ENUM(name, number, mnemonic, operands) name = number,
    QX_OPCODE_TABLE(QX_OPCODE_ENUM)
#undef QX_OPCODE_ENUM
};

// The byte of an opcode in compiled code.
constexpr std::uint8_t op_byte(Op op) { return static_cast<std::uint8_t>(op); }

struct OpcodeInfo {
    std::uint8_t number;
    const char* mnemonic;
    const char* operands; // layout string of operand kinds, in the order they follow the opcode
};

constexpr int kOpcodeCount = 207;          // opcodes 0 to 206
constexpr int kMethodContextSubCodes = 7;  // sub-codes 0 to 6 of opcode 197
constexpr int kMaxOperands = 6;

// The entry of an opcode, nullptr for a byte outside the set.
const OpcodeInfo* opcode_info(std::uint8_t op);
// The entry of a mnemonic (case-insensitive), nullptr when unknown.
const OpcodeInfo* opcode_by_mnemonic(std::string_view mnemonic);
// Operand layout of a sub-code of opcode 197, nullptr outside 0..6.
const char* method_context_operands(std::uint8_t sub_code);
// Bytes taken by one operand of the kind (the sub-code byte for MethodContext).
std::size_t operand_size(char kind);

struct DecodedOperand {
    char kind;             // operand kind; the sub-code of 197 has kind MethodContext
    std::size_t at;        // offset of the operand's bytes from the start of the code
    std::uint64_t raw;     // the operand's bytes, little-endian, zero-extended
};

struct Instruction {
    std::uint8_t op = 0;
    std::size_t offset = 0; // of the opcode byte, from the start of the code
    std::size_t length = 0; // opcode byte and operands
    int count = 0;
    DecodedOperand operands[kMaxOperands] = {};
};

enum class DecodeStatus { ok, unknown_opcode, bad_sub_code, truncated };

// Decodes the instruction at `at` of a code area of `size` bytes.
DecodeStatus decode_instruction(const std::uint8_t* code, std::size_t size, std::size_t at,
                                Instruction& out);

} // namespace qx

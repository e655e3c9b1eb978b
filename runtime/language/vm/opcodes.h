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
// The table's layout strings spell these letters out, so a letter changed here must change there
// too: were U8 to become 'c', operand_size would take every 'b' in the table as two bytes. A
// local's index is signed, and bound_local casts it to an unsigned size, where -1 would turn into
// a huge position, so only 0 to 32767 can name a local.
constexpr char Local = 'l';         // i16 index into the locals table
// Takes the same two bytes as Local but reads them unsigned, so FF FF is 65535 here and -1 there.
// Case matters in a layout, unlike in a mnemonic: METHOD.ANC is "lL", one operand of either kind,
// and MEMBER.ANC is "LLb".
constexpr char MemberLocal = 'L';   // u16 index into the locals table (members, methods, classes)
// Can also carry a bit pattern that the opcode takes as signed: PUSHI16 pushes a 16-bit integer,
// so the bytes FF FF decode to raw 65535 and push -1. The step of FOR.STEP.I16 has this kind while
// that of FOR.STEP has I16, so the kind alone does not say that a number is positive.
constexpr char U16 = 'w';
// The decoder does not extend the sign, so a reader has to cast the raw value to a signed 16-bit
// integer before widening it. A FOR.STEP of -1 is stored as FF FF and decodes to raw 65535;
// without the cast the loop would appear to step up by 65535.
constexpr char I16 = 's';
// Holds a count, a code or a flag from 0 to 255. In the calls, such as CALLF ("fb") and CALLN
// ("lb"), it is the number of cells taken from the top of the stack, so one instruction cannot
// pass more than 255.
constexpr char U8 = 'b';
// PUSHI32 takes these bytes as a signed integer: FE FF FF FF decodes to raw 4294967294 and pushes
// -2.
constexpr char U32 = 'd';
// The raw value is the bit pattern of the real, not its number. 1.0 is stored as 00 00 80 3F and
// decodes to raw 0x3F800000, so the low four bytes have to be copied into a float; a numeric cast
// would give 1065353216.
constexpr char F32 = 'r';           // 4 bytes of a 4-byte real
// The widest kind: it fills the 64 bits of a decoded operand exactly, as a bit pattern (1.0 is
// 0x3FF0000000000000). In FOR.STEP.R8 ("lqo") it starts three bytes after the opcode, so its
// address has no alignment to rely on and it must be read byte by byte or copied.
constexpr char F64 = 'q';           // 8 bytes of an 8-byte real
// The offset is absolute, not counted from the jump itself: the bytes 2C 01 mean offset 300
// wherever the instruction stands, and two bytes reach no further than 65535. Moving instructions
// therefore means rewriting the operands of this kind that point past the change. Decoding one
// instruction does not tell whether its target starts an instruction; that takes a walk over the
// code.
constexpr char Code = 'o';          // u16 offset from the start of the code
// With the length stored first, the constant may hold zero bytes, so a reader must go by the
// length and not look for a terminator. The operand is only the offset: decoding the instruction
// does not touch the name area.
constexpr char Text = 'n';          // u16 name-area offset of a string constant {u16 length, bytes}
// Points into the same area as Text but to another layout, so the two must not be mixed up: read
// as a Text, the first two characters of a name would be taken for its length. CALLW has two of
// these before its count ("zzb").
constexpr char Name = 'z';          // u16 name-area offset of a zero-terminated name
// The low byte is one more than the record's number, so a low byte of 0 names no record. Record 4
// of library 3 is 0x0305, stored as 05 03; going back, the library is code >> 8 and the record is
// (code & 0xFF) - 1.
constexpr char Function = 'f';      // u16 built-in function code (library << 8 | record + 1)
// The one kind whose value decides what follows it. decode_instruction reads the byte as an
// operand of its own, then takes the rest from method_context_operands: sub-code 3 gives "lL", so
// the instruction has 1 + 1 + 2 + 2 = 6 bytes. Its length cannot be told from the opcode byte
// alone.
constexpr char MethodContext = 'm'; // u8 sub-code of opcode 197, then the sub-code's operands
} // namespace operand

// The table itself, one X(NAME, NUMBER, MNEMONIC, OPERANDS, STACK, EFFECT)
// per opcode in the order of their numbers. NAME is the mnemonic with "."
// written "_" and ">" written "_TO_"; it names the opcode in code as
// Op::NAME. STACK is the opcode's effect on the value stack ("before --
// after", the top on the right) and EFFECT what it does, for docs/opcodes.md.
// clang-format off
#define QX_OPCODE_TABLE(X) \
    X(END,                 0, "END", "", "--", "ends the procedure (or the running exit block) and returns to the caller") \
    X(STOP,                1, "STOP", "", "--", "stop point: in test mode, asks the debugger whether to stop; otherwise nothing") \
    X(DUP,                 2, "DUP", "", "v -- v v", "duplicates the top (a text as a new copy; an array raises 2707)") \
    X(DROP,                3, "DROP", "", "v --", "drops the top, freeing a temporary text") \
    X(PUSHI16,             4, "PUSHI16", "w", "-- i16", "pushes the operand as a 16-bit integer") \
    X(PUSHI32,             5, "PUSHI32", "d", "-- i32", "pushes the operand as a 32-bit integer") \
    X(PUSHR4,              6, "PUSHR4", "r", "-- r4", "pushes the operand as a 4-byte real") \
    X(PUSHR8,              7, "PUSHR8", "q", "-- r8", "pushes the operand as an 8-byte real") \
    X(PUSHSTR,             8, "PUSHSTR", "n", "-- str", "pushes a new text from the string constant at the operand") \
    X(REF_BIND,            9, "REF.BIND", "l", "-- ref", "pushes a reference to the local, binding it first (a field local: its field cell)") \
    X(REF,                10, "REF", "l", "-- ref", "pushes a reference to the local, without binding") \
    X(REF_TYPE,           11, "REF.TYPE", "l", "-- ref", "pushes a reference to the local with its type word and no dimensions") \
    X(REF_DESC4,          12, "REF.DESC4", "l", "-- ref", "pushes a reference to the local with the first 4 bytes of its descriptor") \
    X(VAL_BIND,           13, "VAL.BIND", "l", "-- v", "pushes the local's value, binding it first") \
    X(VAL,                14, "VAL", "l", "-- v", "pushes the local's value, without binding") \
    X(LD_U8,              15, "LD.U8", "l", "-- i16", "pushes the 1-byte local, zero-extended") \
    X(LD_I16,             16, "LD.I16", "l", "-- i16", "pushes the 2-byte local") \
    X(LD_I32,             17, "LD.I32", "l", "-- i32", "pushes the 4-byte integer local") \
    X(LD_R4,              18, "LD.R4", "l", "-- r4", "pushes the 4-byte real local") \
    X(LD_R8,              19, "LD.R8", "l", "-- r8", "pushes the 8-byte real local") \
    X(LD_STR,             20, "LD.STR", "l", "-- str", "pushes the text local itself (no copy)") \
    X(ST_I32,             21, "ST.I32", "l", "v --", "stores into a 4-byte integer local (an i16 is sign-extended)") \
    X(ST_U8,              22, "ST.U8", "l", "v --", "stores the value, as an i16, into a 1-byte local (its low byte)") \
    X(ST_I16,             23, "ST.I16", "l", "v --", "stores the value, as an i16, into a 2-byte local") \
    X(ST_4,               24, "ST.4", "l", "v --", "stores the cell's 4 bytes into the local") \
    X(ST_4B,              25, "ST.4B", "l", "v --", "stores the cell's 4 bytes into the local") \
    X(ST_8,               26, "ST.8", "l", "v --", "stores the cell's 8 bytes into the local") \
    X(ST_STR,             27, "ST.STR", "l", "str --", "assigns the text to the text local") \
    X(CV_ANY_TO_I16,      28, "CV.ANY>I16", "", "v -- i16", "converts any value to a 16-bit integer") \
    X(CV_I32_TO_I16,      29, "CV.I32>I16", "", "i32 -- i16", "converts a 32-bit integer to 16 bits") \
    X(CV_R4_TO_I16,       30, "CV.R4>I16", "", "r4 -- i16", "converts a 4-byte real to a 16-bit integer (truncated)") \
    X(CV_R8_TO_I16,       31, "CV.R8>I16", "", "r8 -- i16", "converts an 8-byte real to a 16-bit integer (truncated)") \
    X(CV_I16_TO_I32,      32, "CV.I16>I32", "", "i16 -- i32", "sign-extends a 16-bit integer (other types unchanged)") \
    X(CV_ANY_TO_I32,      33, "CV.ANY>I32", "", "v -- i32", "converts any value to a 32-bit integer") \
    X(CV_R4_TO_I32,       34, "CV.R4>I32", "", "r4 -- i32", "converts a 4-byte real to a 32-bit integer (truncated)") \
    X(CV_R8_TO_I32,       35, "CV.R8>I32", "", "r8 -- i32", "converts an 8-byte real to a 32-bit integer (truncated)") \
    X(CV_INT_TO_R4,       36, "CV.INT>R4", "", "i -- r4", "converts a 16- or 32-bit integer to a 4-byte real") \
    X(CV_I32_TO_R4,       37, "CV.I32>R4", "", "i32 -- r4", "converts a 32-bit integer to a 4-byte real") \
    X(CV_ANY_TO_R4,       38, "CV.ANY>R4", "", "v -- r4", "converts any value to a 4-byte real") \
    X(CV_R8_TO_R4,        39, "CV.R8>R4", "", "r8 -- r4", "converts an 8-byte real to 4 bytes") \
    X(CV_INT_TO_R8,       40, "CV.INT>R8", "", "i -- r8", "converts a 16- or 32-bit integer to an 8-byte real") \
    X(CV_I32_TO_R8,       41, "CV.I32>R8", "", "i32 -- r8", "converts a 32-bit integer to an 8-byte real") \
    X(CV_R4_TO_R8,        42, "CV.R4>R8", "", "r4 -- r8", "converts a 4-byte real to 8 bytes") \
    X(CV_ANY_TO_R8,       43, "CV.ANY>R8", "", "v -- r8", "converts any value to an 8-byte real") \
    X(CV_ANY_TO_STR,      44, "CV.ANY>STR", "", "v -- str", "converts any value to a text") \
    X(NEG,                45, "NEG", "", "a -- -a", "negation of a number or currency (2713 for other types)") \
    X(NEG_I16,            46, "NEG.I16", "", "i16 -- i16", "negation of a 16-bit integer; another type as NEG") \
    X(NEG_I32,            47, "NEG.I32", "", "i32 -- i32", "negation of the top as a 32-bit integer") \
    X(NEG_R8,             48, "NEG.R8", "", "r8 -- r8", "negation of the top as an 8-byte real") \
    X(ADD,                49, "ADD", "", "a b -- a+b", "addition of numbers or currency; two texts are joined (2713 for other types)") \
    X(ADD_I16,            50, "ADD.I16", "", "i16 i16 -- i16", "addition of two 16-bit integers (wraps); other types as ADD") \
    X(ADD_I32,            51, "ADD.I32", "", "i32 i32 -- i32", "addition of two 32-bit integers") \
    X(ADD_R8,             52, "ADD.R8", "", "r8 r8 -- r8", "addition of two 8-byte reals") \
    X(CONCAT,             53, "CONCAT", "", "str str -- str", "joins two texts into a new text") \
    X(SUB,                54, "SUB", "", "a b -- a-b", "subtraction of numbers or currency (2713 for other types)") \
    X(SUB_I16,            55, "SUB.I16", "", "i16 i16 -- i16", "subtraction of two 16-bit integers (wraps); other types as SUB") \
    X(SUB_I32,            56, "SUB.I32", "", "i32 i32 -- i32", "subtraction of two 32-bit integers") \
    X(SUB_R8,             57, "SUB.R8", "", "r8 r8 -- r8", "subtraction of two 8-byte reals") \
    X(MUL,                58, "MUL", "", "a b -- a*b", "multiplication; two i16 give an i16 when the product fits, else an i32") \
    X(MUL_I16,            59, "MUL.I16", "", "i16 i16 -- i16", "multiplication of two 16-bit integers with a product in 0..32767; else as MUL") \
    X(MUL_I32,            60, "MUL.I32", "", "i32 i32 -- i32", "multiplication of two 32-bit integers (wraps)") \
    X(MUL_R8,             61, "MUL.R8", "", "r8 r8 -- r8", "multiplication of two 8-byte reals") \
    X(DIV,                62, "DIV", "", "a b -- r8", "division into an 8-byte real (currency into currency); 2706 for a zero divisor") \
    X(DIV_I16,            63, "DIV.I16", "", "i16 i16 -- r8", "division of two 16-bit integers into an 8-byte real; 2706 for 0") \
    X(DIV_I32,            64, "DIV.I32", "", "i32 i32 -- r8", "division of two 32-bit integers into an 8-byte real; 2706 for 0") \
    X(DIV_R8,             65, "DIV.R8", "", "r8 r8 -- r8", "division of two 8-byte reals; 2706 for 0") \
    X(NE,                 66, "NE", "", "a b -- bool", "a <> b") \
    X(NE_I16,             67, "NE.I16", "", "i16 i16 -- bool", "a <> b of two 16-bit integers; other types as NE") \
    X(NE_I32,             68, "NE.I32", "", "i32 i32 -- bool", "a <> b of two 32-bit integers") \
    X(NE_R8,              69, "NE.R8", "", "r8 r8 -- bool", "a <> b of two 8-byte reals (with the equality tolerance)") \
    X(LT,                 70, "LT", "", "a b -- bool", "a < b") \
    X(LT_I16,             71, "LT.I16", "", "i16 i16 -- bool", "a < b of two 16-bit integers; other types as LT") \
    X(LT_I32,             72, "LT.I32", "", "i32 i32 -- bool", "a < b of two 32-bit integers") \
    X(LT_R8,              73, "LT.R8", "", "r8 r8 -- bool", "a < b of two 8-byte reals") \
    X(LE,                 74, "LE", "", "a b -- bool", "a <= b") \
    X(LE_I16,             75, "LE.I16", "", "i16 i16 -- bool", "a <= b of two 16-bit integers; other types as LE") \
    X(LE_I32,             76, "LE.I32", "", "i32 i32 -- bool", "a <= b of two 32-bit integers") \
    X(LE_R8,              77, "LE.R8", "", "r8 r8 -- bool", "a <= b of two 8-byte reals") \
    X(EQ,                 78, "EQ", "", "a b -- bool", "a = b (reals with a tolerance of 0.00001, texts byte by byte)") \
    X(EQ_I16,             79, "EQ.I16", "", "i16 i16 -- bool", "a = b of two 16-bit integers; other types as EQ") \
    X(EQ_I32,             80, "EQ.I32", "", "i32 i32 -- bool", "a = b of two 32-bit integers") \
    X(EQ_R8,              81, "EQ.R8", "", "r8 r8 -- bool", "a = b of two 8-byte reals (with the tolerance)") \
    X(GE,                 82, "GE", "", "a b -- bool", "a >= b") \
    X(GE_I16,             83, "GE.I16", "", "i16 i16 -- bool", "a >= b of two 16-bit integers; other types as GE") \
    X(GE_I32,             84, "GE.I32", "", "i32 i32 -- bool", "a >= b of two 32-bit integers") \
    X(GE_R8,              85, "GE.R8", "", "r8 r8 -- bool", "a >= b of two 8-byte reals") \
    X(GT,                 86, "GT", "", "a b -- bool", "a > b") \
    X(GT_I16,             87, "GT.I16", "", "i16 i16 -- bool", "a > b of two 16-bit integers; other types as GT") \
    X(GT_I32,             88, "GT.I32", "", "i32 i32 -- bool", "a > b of two 32-bit integers") \
    X(GT_R8,              89, "GT.R8", "", "r8 r8 -- bool", "a > b of two 8-byte reals") \
    X(AND,                90, "AND", "", "a b -- bool", "1 when both numbers are non-zero (no short circuit)") \
    X(AND_I16,            91, "AND.I16", "", "i16 i16 -- bool", "AND of two 16-bit integers") \
    X(OR,                 92, "OR", "", "a b -- bool", "1 when either number is non-zero") \
    X(OR_I16,             93, "OR.I16", "", "i16 i16 -- bool", "OR of two 16-bit integers") \
    X(NOT,                94, "NOT", "", "a -- bool", "1 when the number is zero") \
    X(NOT_I16,            95, "NOT.I16", "", "i16 -- bool", "NOT of a 16-bit integer") \
    X(IDX_VAL,            96, "IDX.VAL", "", "ref i -- v", "one subscript of an array: the element's value") \
    X(IDX_VAL2,           97, "IDX.VAL2", "", "ref i -- v", "one subscript of an array: the element's value") \
    X(IDX_REF,            98, "IDX.REF", "", "ref i -- ref", "one subscript of an array: a reference to the element") \
    X(IDX_REF2,           99, "IDX.REF2", "", "ref i -- ref", "one subscript of an array: a reference to the element") \
    X(INC,               100, "INC", "", "ref --", "++ on the referenced number, currency or field (2713 for a text)") \
    X(INC_I16,           101, "INC.I16", "", "ref --", "++ on a referenced 16-bit integer; other types as INC") \
    X(INC_R8,            102, "INC.R8", "", "ref --", "++ on a referenced 8-byte real; other types as INC") \
    X(ADDEQ,             103, "ADDEQ", "", "ref v --", "+= on the referenced variable; a text variable appends the value's text") \
    X(ADDEQ_I16,         104, "ADDEQ.I16", "", "ref i16 --", "+= of a 16-bit value to a referenced 16-bit integer; else as ADDEQ") \
    X(ADDEQ_R8,          105, "ADDEQ.R8", "", "ref r8 --", "+= of an 8-byte real to a referenced 8-byte real; else as ADDEQ") \
    X(INCL_I16,          106, "INCL.I16", "l", "--", "++ on the 16-bit local") \
    X(INCL_I32,          107, "INCL.I32", "l", "--", "++ on the 32-bit local") \
    X(ADDL_I16,          108, "ADDL.I16", "l", "i16 --", "adds the value to the 16-bit local") \
    X(ADDL_I32I16,       109, "ADDL.I32I16", "l", "i16 --", "adds the value, sign-extended, to the 32-bit local") \
    X(ADDL_I32,          110, "ADDL.I32", "l", "i32 --", "adds the value to the 32-bit local") \
    X(DEC,               111, "DEC", "", "ref --", "-- on the referenced number, currency or field (2713 for a text)") \
    X(DEC_I16,           112, "DEC.I16", "", "ref --", "-- on a referenced 16-bit integer; other types as DEC") \
    X(DEC_R8,            113, "DEC.R8", "", "ref --", "-- on a referenced 8-byte real; other types as DEC") \
    X(SUBEQ,             114, "SUBEQ", "", "ref v --", "-= on the referenced number, currency or field (2713 for a text)") \
    X(SUBEQ_I16,         115, "SUBEQ.I16", "", "ref i16 --", "-= of a 16-bit value from a referenced 16-bit integer; else as SUBEQ") \
    X(SUBEQ_R8,          116, "SUBEQ.R8", "", "ref r8 --", "-= of an 8-byte real from a referenced 8-byte real; else as SUBEQ") \
    X(DECL_I16,          117, "DECL.I16", "l", "--", "-- on the 16-bit local") \
    X(DECL_I32,          118, "DECL.I32", "l", "--", "-- on the 32-bit local") \
    X(SUBL_I16,          119, "SUBL.I16", "l", "i16 --", "subtracts the value from the 16-bit local") \
    X(SUBL_I32I16,       120, "SUBL.I32I16", "l", "i16 --", "subtracts the value, sign-extended, from the 32-bit local") \
    X(SUBL_I32,          121, "SUBL.I32", "l", "i32 --", "subtracts the value from the 32-bit local") \
    X(INDIR_VAL,         122, "INDIR.VAL", "", "str -- v", "the value of the field, window or variable the text names (2710 when unknown)") \
    X(INDIR_REF,         123, "INDIR.REF", "", "str -- ref", "a reference to the field, window or variable the text names") \
    X(ADDROF,            124, "ADDROF", "", "v -- i32", "the address of the value, as a 32-bit integer") \
    X(LOOSEEQ,           125, "LOOSEEQ", "", "str str -- bool", "~=: texts equal without case, accents and surrounding blanks") \
    X(MOD,               126, "MOD", "", "a b -- i32", "remainder of the 32-bit integers (sign of the dividend); 2706 for 0") \
    X(MOD_I16,           127, "MOD.I16", "", "i16 i16 -- i16", "remainder of two 16-bit integers; 2706 for 0") \
    X(MOD_I32,           128, "MOD.I32", "", "i32 i32 -- i32", "remainder of two 32-bit integers; 2706 for 0") \
    X(LEN,               129, "LEN", "", "str -- n", "length of a text, as an i16 (an i32 above 32767)") \
    X(JMP,               130, "JMP", "o", "--", "jumps to the offset") \
    X(JZ,                131, "JZ", "o", "v --", "jumps to the offset when the number is zero") \
    X(JZ_I16,            132, "JZ.I16", "o", "i16 --", "jumps to the offset when the 16-bit integer is 0") \
    X(ASSIGN,            133, "ASSIGN", "", "ref v --", "assigns the value to the referenced variable, converting it") \
    X(ASSIGN_I16,        134, "ASSIGN.I16", "", "ref v --", "stores the value, as an i16, into the referenced 2 bytes") \
    X(ASSIGN_8,          135, "ASSIGN.8", "", "ref v --", "stores the value's 8 bytes into the referenced variable") \
    X(PROP,              136, "PROP", "b", "--", "the next field pushed carries the property code of the operand") \
    X(CHARAT,            137, "CHARAT", "", "str n -- str", "the character at position n") \
    X(MID_FL,            138, "MID.FL", "", "str first last -- str", "the characters first to last") \
    X(MID_FC,            139, "MID.FC", "", "str first count -- str", "count characters from first") \
    X(LEFTTO,            140, "LEFTTO", "", "str last -- str", "the characters 1 to last") \
    X(FROM,              141, "FROM", "", "str first -- str", "the characters from first to the end") \
    X(SETEXIT,           142, "SETEXIT", "o", "--", "sets the procedure's exit block, run when it returns") \
    X(ENDGLOBALS,        143, "ENDGLOBALS", "", "--", "ends the global declarations of a window (frame mode 2); else clears the exit block") \
    X(OPT_BEGIN,         144, "OPT.BEGIN", "lo", "--", "jumps past an optional parameter's default when the parameter was given") \
    X(OPT_END,           145, "OPT.END", "", "v -- v", "binds the optional parameter to the default value on top") \
    X(ONERROR,           146, "ONERROR", "o", "--", "installs the error handler that follows, and jumps to the offset past it") \
    X(ERRNO,             147, "ERRNO", "", "-- i16", "the current error's number, 0 without an error") \
    X(CALLF,             148, "CALLF", "fb", "args --", "calls the built-in function with the count top cells as arguments") \
    X(RESULT,            149, "RESULT", "", "-- v", "pushes the built-in function's result (2717 when it gave none)") \
    X(NORESULT,          150, "NORESULT", "", "--", "discards the built-in function's result") \
    X(SQLBIND,           151, "SQLBIND", "b", "args --", "binds the count top cells to the SQL query's columns") \
    X(RES_RESERVE,       152, "RES.RESERVE", "", "-- slot", "reserves a cell for the result of the call that follows") \
    X(RES_UNDER,         153, "RES.UNDER", "", "v -- slot v", "reserves the cell under the top for the result of the call that follows") \
    X(RES_NONE,          154, "RES.NONE", "", "--", "the call that follows gives no wanted result") \
    X(CALLN,             155, "CALLN", "lb", "args --", "calls the procedure named by the local's record with the count top cells") \
    X(RETVAL,            156, "RETVAL", "", "v --", "gives the value as the procedure's result") \
    X(THIS,              157, "THIS", "", "-- obj", "pushes the current object") \
    X(NEW,               158, "NEW", "lb", "-- obj", "creates an object of the class (constructed now, or by the call that follows)") \
    X(DELETE,            159, "DELETE", "", "obj --", "frees a dynamic object, Automation object or dynamic array") \
    X(MEMBER,            160, "MEMBER", "Lb", "obj -- v", "a member of the object: its value, or a reference") \
    X(MEMBER_ANC,        161, "MEMBER.ANC", "LLb", "obj -- v", "a member of the object through an ancestor class") \
    X(METHOD,            162, "METHOD", "L", "obj --", "a method of the object, for the call that follows") \
    X(METHOD_ANC,        163, "METHOD.ANC", "lL", "obj --", "a method through an explicit ancestor class, for the call that follows") \
    X(CALLM_M1,          164, "CALLM.M1", "b", "args --", "calls the method with count - 1 arguments") \
    X(CTOR_PREP_L,       165, "CTOR.PREP.L", "ll", "--", "prepares the explicit constructor call of the local object") \
    X(CTOR_L,            166, "CTOR.L", "ll", "--", "constructs the local object") \
    X(DTOR_L,            167, "DTOR.L", "l", "--", "destroys the local object when it was constructed") \
    X(CTOR_MEMBERS,      168, "CTOR.MEMBERS", "w", "--", "constructs the members of the current object") \
    X(DTOR_MEMBERS,      169, "DTOR.MEMBERS", "", "--", "destroys the members of the current object") \
    X(CTOR_ARRAY,        170, "CTOR.ARRAY", "llw", "--", "constructs count objects laid end to end in the local") \
    X(DTOR_ARRAY,        171, "DTOR.ARRAY", "ls", "--", "destroys count objects of the local") \
    X(CTOR_PREP_MEMBER,  172, "CTOR.PREP.MEMBER", "ll", "--", "prepares the explicit constructor call of a member object") \
    X(FOR_TEST,          173, "FOR.TEST", "lbo", "limit --", "FOR loop test: jumps to the exit when the variable is past the limit") \
    X(FOR_TEST_I16,      174, "FOR.TEST.I16", "lbo", "i16 --", "FOR loop test of a 16-bit variable and limit") \
    X(FOR_TEST_I32,      175, "FOR.TEST.I32", "lbo", "i32 --", "FOR loop test of a 32-bit variable and limit") \
    X(FOR_STEP,          176, "FOR.STEP", "lso", "--", "FOR loop step: adds the step to the variable and jumps to the test") \
    X(FOR_STEP_R8,       177, "FOR.STEP.R8", "lqo", "--", "FOR loop step by an 8-byte real") \
    X(FOR_STEP_I16,      178, "FOR.STEP.I16", "lwo", "--", "FOR loop step of a 16-bit variable") \
    X(FOR_STEP_I32,      179, "FOR.STEP.I32", "lso", "--", "FOR loop step of a 32-bit variable") \
    X(DROP2,             180, "DROP2", "", "v --", "drops the top, freeing a temporary text") \
    X(DROP_NA,           181, "DROP.NA", "", "v --", "drops the top; an array raises 2707") \
    X(AUTO_NEW_L,        182, "AUTO.NEW.L", "l", "str --", "creates the Automation object named by the text into the local") \
    X(AUTO_REL_L,        183, "AUTO.REL.L", "l", "--", "releases the local's Automation object") \
    X(AUTO_PROP,         184, "AUTO.PROP", "zb", "obj -- v", "reads the Automation property (write 1: prepares its assignment)") \
    X(AUTO_METHOD,       185, "AUTO.METHOD", "z", "obj -- obj", "names the Automation method for the invocation that follows") \
    X(AUTO_INVOKE,       186, "AUTO.INVOKE", "b", "obj args --", "invokes the Automation method with count - 1 arguments; its result goes to the result target, which is then popped as a return does") \
    X(AUTO_PUT,          187, "AUTO.PUT", "", "obj v --", "assigns the value to the Automation property") \
    X(AUTO_NEW,          188, "AUTO.NEW", "", "str -- obj", "creates the Automation object named by the text") \
    X(AUTO_REL,          189, "AUTO.REL", "", "obj --", "releases a dynamic Automation object") \
    X(SIZEOF,            190, "SIZEOF", "", "v -- i32", "the size of a value (an array: its element count)") \
    X(EMPTY,             191, "EMPTY", "", "-- v", "pushes an empty cell") \
    X(METHOD_CLASS,      192, "METHOD.CLASS", "lL", "--", "a method of a class, for the current object, for the call that follows") \
    X(METHOD_THISCLASS,  193, "METHOD.THISCLASS", "L", "--", "a method of the current object's class, for the call that follows") \
    X(CALLM,             194, "CALLM", "b", "obj args --", "calls the prepared method with count arguments") \
    X(CMEMBER,           195, "CMEMBER", "lLb", "-- v", "a member of a class: its value, or a reference") \
    X(CMEMBER_THIS,      196, "CMEMBER.THIS", "Lb", "-- v", "a member of the current object's class: its value, or a reference") \
    X(METHCTX,           197, "METHCTX", "m", "--", "method-context operations (sub-code: return, member, this, class members)") \
    X(CTOR_MEMBER,       198, "CTOR.MEMBER", "lb", "--", "constructs a member of the current object") \
    X(ERRINFO,           199, "ERRINFO", "b", "-- v", "a piece of the current error (number, texts, procedure, line)") \
    X(DYN_NEW_L,         200, "DYN.NEW.L", "ldb", "sizes --", "creates a dynamic array of count dimensions into the local") \
    X(DYN_FREE_L,        201, "DYN.FREE.L", "l", "--", "frees the local's dynamic array") \
    X(DYN_IDX,           202, "DYN.IDX", "bb", "arr indexes -- v", "count subscripts of an array: the element's value, or a reference") \
    X(DYN_RESIZE,        203, "DYN.RESIZE", "b", "arr sizes --", "resizes a dynamic array, keeping the elements that remain") \
    X(CALLW,             204, "CALLW", "zzb", "args --", "calls a procedure of another window with the count top cells") \
    X(CALLW_END,         205, "CALLW.END", "", "--", "after CALLW: restores the caller's context") \
    X(DYN_NEW,           206, "DYN.NEW", "db", "sizes -- arr", "creates a dynamic array of count dimensions")
// clang-format on

enum class Op : std::uint8_t {
// Uses the first two columns and lets the variadic part swallow the strings, so the row of JZ
// becomes JZ = 131. NAME has to be a valid identifier here, which is why it cannot keep the "."
// and ">" of the mnemonic.
#define QX_OPCODE_ENUM(name, number, ...) name = number,
    // The numbers are given explicitly, so the order of the rows does not change an enumerator's
    // value. Compiled code holds these bytes, so giving an opcode another number changes what
    // existing code means. A number above 255 does not fit the underlying type and fails to
    // compile; a repeated one is accepted here and stopped by the order check on the table in
    // opcodes.cpp.
    QX_OPCODE_TABLE(QX_OPCODE_ENUM)
#undef QX_OPCODE_ENUM
};

// The byte of an opcode in compiled code.
constexpr std::uint8_t op_byte(Op op) { return static_cast<std::uint8_t>(op); }

// One row of the table, filled from the macro's columns after NAME in the same order, so fields
// and columns must be changed together. The strings are literals and the rows are constants, so a
// pointer given by opcode_info or opcode_by_mnemonic stays valid for the whole run and is not to
// be freed.
struct OpcodeInfo {
    // Equal to the row's index, which a compile-time check enforces. Repeating it in the row lets
    // a caller that found the row by its mnemonic get the opcode byte to write.
    std::uint8_t number;
    // The lookup by mnemonic returns the first match without regard to case, so two rows must
    // differ by more than case or the second would never be found. This is not the enumerator's
    // spelling: "CV.I32>I16" belongs to Op::CV_I32_TO_I16, and a search for the latter finds
    // nothing.
    const char* mnemonic;
    // An empty string, never null, for an opcode without operands, as the decoder walks it up to
    // its terminating zero. The letters give the length too: "lbo" of FOR.TEST is 2 + 1 + 2 bytes
    // after the opcode, 6 in all.
    const char* operands; // layout string of operand kinds, in the order they follow the opcode
    // Text for a reader, not a formula: "ref v --" shows two cells taken and none left, but "args
    // --" stands for as many cells as the instruction's count operand says. The stack depth cannot
    // be worked out from this string alone.
    const char* stack;    // effect on the value stack, "before -- after"
    // Descriptive only: decoding uses the number and the operand layout and never looks at this
    // text, so rewording it does not change how code is read.
    const char* effect;   // what it does, in a line
};

// The last number plus one. To add opcode 207, add its row at the end of the table, raise this to
// 208 and name the new opcode in the assertion in opcodes.cpp that checks the last one. Too many
// rows for the count do not compile, and too few fail the order check. As an opcode is one byte,
// the count cannot pass 256.
constexpr int kOpcodeCount = 207;          // opcodes 0 to 206
// Sizes the array of sub-code layouts and bounds its lookup. Raised without a new layout string,
// it would leave a null entry at the end, which decode_instruction reports as bad_sub_code, just
// like a number outside the range.
constexpr int kMethodContextSubCodes = 7;  // sub-codes 0 to 6 of opcode 197
// The sub-code byte counts as an operand. The longest list in the table has four, opcode 197 with
// sub-code 4: the sub-code, then "lLb". A layout that needed more than this limit would not
// overrun the array: the decoder stops and reports truncated, even with all the bytes present.
constexpr int kMaxOperands = 6;

// The entry of an opcode, nullptr for a byte outside the set.
const OpcodeInfo* opcode_info(std::uint8_t op);
// The entry of a mnemonic (case-insensitive), nullptr when unknown.
const OpcodeInfo* opcode_by_mnemonic(std::string_view mnemonic);
// Operand layout of a sub-code of opcode 197, nullptr outside 0..6.
const char* method_context_operands(std::uint8_t sub_code);
// Bytes taken by one operand of the kind (the sub-code byte for MethodContext).
std::size_t operand_size(char kind);

// An operand as found in the code, with no sign extension, conversion or lookup done on it. The
// reader chooses by kind how to take the raw bits: a cast for I16, a bit copy for F32 and F64, an
// index or an offset for the others that name something.
struct DecodedOperand {
    // One of the letters of namespace operand, copied from the layout string. Needed to read raw,
    // since the same two bytes may be a signed index, an unsigned one or a jump target.
    char kind;             // operand kind; the sub-code of 197 has kind MethodContext
    // Counted from the start of the code and not from the opcode, so it can be used directly to
    // patch the bytes in place. For a FOR.STEP ("lso") at 100 the operands are at 101, 103 and
    // 105.
    std::size_t at;        // offset of the operand's bytes from the start of the code
    // The first byte in the code is the lowest: 34 12 gives 0x1234, or 4660. Bits above the
    // operand's size are zero, so a negative 16-bit value appears as 32768 or more until it is
    // cast.
    std::uint64_t raw;     // the operand's bytes, little-endian, zero-extended
};

// The result of decode_instruction, which resets it first, so one object can serve for a whole
// walk. The next instruction starts at offset + length, but only after ok: on any other status
// length stays 0, and a walk that did not check the status would stay at the same place for ever.
struct Instruction {
    // The default 0 is also the number of END, so this field cannot show that decoding failed.
    // After unknown_opcode it is still 0, not the byte that was found; the caller has to read that
    // byte from the code.
    std::uint8_t op = 0;
    // Shares its origin with the Code operands, so a jump whose raw value is 300 goes to the
    // instruction whose offset is 300, with nothing to add.
    std::size_t offset = 0; // of the opcode byte, from the start of the code
    // Set last, once the operands have all been read. FOR.STEP.R8 ("lqo") gives 1 + 2 + 8 + 2 =
    // 13, and an opcode without operands gives 1.
    std::size_t length = 0; // opcode byte and operands
    // Includes the sub-code of opcode 197: with sub-code 1 ("bl") it is 3. After a failure it may
    // be above 0, as it counts the operands read before the one that did not fit.
    int count = 0;
    // In the order of their bytes in the code. Only the first count entries mean anything; the
    // others keep their zero values, with a kind of 0 that is no operand letter.
    DecodedOperand operands[kMaxOperands] = {};
};

// A byte of 207 or more gives unknown_opcode. A sub-code of 7 or more gives bad_sub_code, but only
// when its byte is there: 197 as the last byte of the code gives truncated. A start at or past the
// end is truncated as well, so a walk should stop when its position equals the size and not wait
// for a status to end it.
enum class DecodeStatus { ok, unknown_opcode, bad_sub_code, truncated };

// Decodes the instruction at `at` of a code area of `size` bytes.
DecodeStatus decode_instruction(const std::uint8_t* code, std::size_t size, std::size_t at,
                                Instruction& out);

} // namespace qx

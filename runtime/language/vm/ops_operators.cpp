// Opcode handlers of the operators: negation, the four operations and modulo,
// comparisons, logic, loose equality, increments and compound assignments,
// text extraction and sizes. The general opcodes bring both operands to a
// common type (3 < 5 < 6 < 7 < 9 < 10 < 12); the fast ones take operands of
// their own type, and those that test it fall back to the general one.
//
// Integer results wrap at the operand's width: arithmetic is done on unsigned
// values so that no overflow is undefined.

#include "language/vm/assignment.h"
#include "language/values/currency.h"
#include "language/vm/op_helpers.h"
#include "language/vm/ops.h"
#include "language/vm/property_engine.h"

#include <cstring>

namespace qx {

using namespace ops;

namespace {

std::uint32_t detail_of(Arith op) {
    switch (op) {
    case Arith::Add:
        return msg::UneAddition;
    case Arith::Sub:
        return msg::UneOperationMoins;
    case Arith::Mul:
        return msg::UneMultiplication;
    default:
        return msg::UneDivision;
    }
}

// Rank in the promotion order; 0 for a type that takes no part in it.
int rank(std::uint16_t w) {
    switch (w) {
    case type::I16:
        return 1;
    case type::I32:
        return 2;
    case type::U32:
        return 3;
    case type::R4:
        return 4;
    case type::R8:
        return 5;
    case type::Currency:
        return 6;
    case type::DynString:
        return 7;
    default:
        return 0;
    }
}

bool is_dynamic(std::uint16_t w) { return (w >> 8) != 0; }

// An operand brought to a dynamic reference, as the assignment would.
void to_dynamic(VMCONTEXTE* c, CELLULEVM& v, std::uint16_t word, std::uint32_t detail) {
    const std::uint16_t w = v.type_word();
    if (w == type::I32) {
        if (v.i32() != 0)
            raise(c, msg::ObjetDynamiqueNonAlloue);
    } else if (!(w == type::Object || w == type::TempAuto || w == type::Auto || w == type::DynArray || is_dynamic(w))) {
        raise(c, msg::TypeIncorrect, detail);
    }
    v.set_type_word(word);
}

// Pops b, normalises a (the new top) and b: both ready. b is freed when the
// operation ends; a stays on the stack for the result.
struct Operands {
    explicit Operands(VMCONTEXTE* c);
    CELLULEVM b;
    FreedOnExit b_freed{b};
    CELLULEVM* a = nullptr;
};
Operands::Operands(VMCONTEXTE* c) : b(*c->pop()) {
    a = c->top();
    check_scalar(c, *a);
    check_scalar(c, b);
    normalise(c, *a);
    normalise(c, b);
}

void free_both(Operands& o) {
    VAL_vLibereCelluleTemporaire(*o.a);
    VAL_vLibereCelluleTemporaire(o.b);
}

// Brings the operands to their common type; false when one of them takes no
// part in the promotion.
bool promote(VMCONTEXTE* c, Operands& o, std::uint32_t detail) {
    const std::uint16_t wa = o.a->type_word(), wb = o.b.type_word();
    if (wa == wb)
        return rank(wa) != 0 || is_dynamic(wa);
    if (is_dynamic(wa) || is_dynamic(wb)) {
        if (wa > wb)
            to_dynamic(c, o.b, wa, detail);
        else
            to_dynamic(c, *o.a, wb, detail);
        return true;
    }
    const int ra = rank(wa), rb = rank(wb);
    if (!ra || !rb)
        return false;
    if (ra < rb)
        convert_cell(c, *o.a, static_cast<std::uint8_t>(wb));
    else
        convert_cell(c, o.b, static_cast<std::uint8_t>(wa));
    return true;
}

[[noreturn]] void refuse(VMCONTEXTE* c, Operands& o, std::uint32_t detail) {
    free_both(o);
    raise(c, msg::TypeIncorrect, detail);
}

MONETAIRE10 currency_of(const CELLULEVM& cell) {
    MONETAIRE10 m;
    std::memcpy(m.bytes, cell.b, 10);
    return m;
}
void set_currency(CELLULEVM& cell, const MONETAIRE10& m) {
    cell.clear();
    std::memcpy(cell.b, m.bytes, 10);
    cell.b[10] = type::Currency;
}
// The raw count of millionths of a currency cell when it fits 64 bits, or of
// an integer brought to currency.
bool raw64_of(const CELLULEVM& cell, std::uint16_t w, std::int64_t& raw) {
    if (w == type::I16 || w == type::I32) {
        raw = std::int64_t(w == type::I16 ? cell.i16() : cell.i32()) * kMonetaireOne;
        return true;
    }
    return monetaire64_read(cell.b, raw);
}
void set_currency64(CELLULEVM& cell, std::int64_t raw) {
    cell.clear();
    monetaire64_write(cell.b, raw);
    cell.b[10] = type::Currency;
}
// x op y for currency counts within 64 bits (currency.h); false when the
// 80-bit operation must be made.
bool arithmetic64(std::int64_t& x, std::int64_t y, Arith op) {
    return op == Arith::Add   ? monetaire64_add(x, y)
           : op == Arith::Sub ? monetaire64_subtract(x, y)
                              : monetaire64_multiply(x, y);
}
void set_u32(CELLULEVM& cell, std::uint32_t v) {
    cell.clear();
    bytes::put_u32(cell.b, 0, v);
    cell.b[10] = type::U32;
}

std::int16_t wrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v))); }
std::int32_t s(std::uint32_t v) { return static_cast<std::int32_t>(v); }

[[noreturn]] void division_by_zero(VMCONTEXTE* c) { raise(c, msg::DivisionParZero); }

// The arithmetic of two operands of the same promoted type, into a.
void arithmetic(VMCONTEXTE* c, Operands& o, Arith op) {
    CELLULEVM& a = *o.a;
    const CELLULEVM& b = o.b;
    switch (a.type_word()) {
    case type::I16: {
        const std::int32_t x = a.i16(), y = b.i16();
        switch (op) {
        case Arith::Add:
            a.set_i16(wrap16(x + y));
            return;
        case Arith::Sub:
            a.set_i16(wrap16(x - y));
            return;
        case Arith::Mul: {
            const std::int32_t p = x * y;
            if (p >= -32768 && p <= 32767)
                a.set_i16(static_cast<std::int16_t>(p));
            else
                a.set_i32(p);
            return;
        }
        case Arith::Div:
            if (y == 0)
                division_by_zero(c);
            a.set_f64(double(x) / double(y));
            return;
        }
        return;
    }
    case type::I32:
    case type::U32: {
        const bool is_unsigned = a.type_word() == type::U32;
        const std::uint32_t x = a.u32(), y = b.u32();
        switch (op) {
        case Arith::Add:
            is_unsigned ? set_u32(a, x + y) : a.set_i32(s(x + y));
            return;
        case Arith::Sub:
            is_unsigned ? set_u32(a, x - y) : a.set_i32(s(x - y));
            return;
        case Arith::Mul:
            a.set_i32(s(x * y));
            return;
        case Arith::Div:
            if (y == 0)
                division_by_zero(c);
            a.set_f64(is_unsigned ? double(x) / double(y) : double(s(x)) / double(s(y)));
            return;
        }
        return;
    }
    case type::R4:
    case type::R8: {
        const bool four = a.type_word() == type::R4;
        const double x = four ? a.f32() : a.f64(), y = four ? b.f32() : b.f64();
        double r = 0;
        switch (op) {
        case Arith::Add:
            r = x + y;
            break;
        case Arith::Sub:
            r = x - y;
            break;
        case Arith::Mul:
            r = x * y;
            break;
        case Arith::Div:
            if (y == 0.0)
                division_by_zero(c);
            a.set_f64(x / y);
            return;
        }
        if (four)
            a.set_f32(narrow_to_float(r));
        else
            a.set_f64(r);
        return;
    }
    case type::Currency: {
        MONETAIRE10 m = currency_of(a);
        const MONETAIRE10 n = currency_of(b);
        MONETAIRE10* r = nullptr;
        switch (op) {
        case Arith::Add:
            r = VAL_pMonetaireAjoute(&m, n);
            break;
        case Arith::Sub:
            r = VAL_pMonetaireSoustrait(&m, n);
            break;
        case Arith::Mul:
            r = VAL_pMonetaireMultiplie(&m, n);
            break;
        case Arith::Div:
            if (monetaire_raw(n) == 0)
                division_by_zero(c);
            r = VAL_pMonetaireDivise(&m, n);
            break;
        }
        if (!r)
            raise(c, msg::NombreTropGrand, detail_of(op));
        set_currency(a, m);
        return;
    }
    case type::DynString:
        if (op == Arith::Add) {
            char* t = VAL_pChaineJoint(c, a.string(), o.b.string());
            o.b.clear(); // joined into t (or freed)
            // A string that belongs to a variable is copied, never handed on.
            if (t && !VAL_bChaineTemporaire(t))
                t = VAL_pChaineDuplique(c, t, true);
            a.set_string(t);
            return;
        }
        [[fallthrough]];
    default:
        refuse(c, o, detail_of(op));
    }
}

} // namespace

bool ops::real4_arithmetic(PlainNumber& a, const PlainNumber& b, Arith op) {
    const bool ia = is_integer(a), ib = is_integer(b);
    if (op == Arith::Div || (a.type != type::R4 && b.type != type::R4) || !(ia || is_real(a)) || !(ib || is_real(b)))
        return false;
    // An integer is brought to 4 bytes first, as the promotion converts it.
    const double x = ia ? static_cast<float>(a.i) : a.f, y = ib ? static_cast<float>(b.i) : b.f;
    const double r = op == Arith::Add ? x + y : op == Arith::Sub ? x - y : x * y;
    if (a.type == type::R8 || b.type == type::R8)
        set_f64(a, r);
    else
        set_f32(a, narrow_to_float(r));
    return true;
}

bool ops::plain_arithmetic(CELLULEVM& a, const CELLULEVM& b, Arith op) {
    if (op == Arith::Div)
        return false;
    if (plain_number_arithmetic(a, b, op))
        return true;
    const std::uint16_t wa = a.type_word(), wb = b.type_word();
    const bool ia = wa == type::I16 || wa == type::I32, ib = wb == type::I16 || wb == type::I32;
    if ((wa == type::Currency || ia) && (wb == type::Currency || ib) && (wa == type::Currency || wb == type::Currency)) {
        // Amounts within 64 bits (every everyday amount) are worked on as
        // 64-bit counts of millionths, with the results of the 80-bit
        // operations; anything larger takes them.
        std::int64_t x, y;
        if (raw64_of(a, wa, x) && raw64_of(b, wb, y) && arithmetic64(x, y, op)) {
            set_currency64(a, x);
            return true;
        }
        // An integer operand is brought to currency as the promotion does.
        MONETAIRE10 m, n;
        if (ia)
            VAL_pMonetaireDepuisEntier(&m, wa == type::I16 ? a.i16() : a.i32());
        else
            m = currency_of(a);
        if (ib)
            VAL_pMonetaireDepuisEntier(&n, wb == type::I16 ? b.i16() : b.i32());
        else
            n = currency_of(b);
        const MONETAIRE10* r = op == Arith::Add   ? VAL_pMonetaireAjoute(&m, n)
                               : op == Arith::Sub ? VAL_pMonetaireSoustrait(&m, n)
                                                  : VAL_pMonetaireMultiplie(&m, n);
        if (!r)
            return false;
        set_currency(a, m);
        return true;
    }
    return false;
}

namespace {

// A number brought to currency as the conversion does it; false when it
// does not fit.
bool currency_of_number(const PlainNumber& n, MONETAIRE10& m) {
    if (is_integer(n))
        return VAL_pMonetaireDepuisEntier(&m, n.i) != nullptr;
    return VAL_pMonetaireDepuisReel(&m, n.f) != nullptr;
}

} // namespace

bool ops::store_currency(std::uint8_t* p, const PlainNumber& n) {
    MONETAIRE10 m;
    if (!currency_of_number(n, m))
        return false;
    std::memcpy(p, m.bytes, 10);
    return true;
}

bool ops::currency_compound(std::uint8_t* p, const PlainNumber& n, bool add) {
    MONETAIRE10 m, y;
    if (!currency_of_number(n, y))
        return false;
    std::int64_t a, b;
    if (monetaire64_read(p, a) && monetaire64_read(y.bytes, b) &&
        (add ? monetaire64_add(a, b) : monetaire64_subtract(a, b))) {
        monetaire64_write(p, a);
        return true;
    }
    std::memcpy(m.bytes, p, 10);
    if (!(add ? VAL_pMonetaireAjoute(&m, y) : VAL_pMonetaireSoustrait(&m, y)))
        return false;
    std::memcpy(p, m.bytes, 10);
    return true;
}

namespace {

void general(VMCONTEXTE* c, Arith op) {
    if (c->sp - c->floor() >= 2 && plain_arithmetic(c->sp[-2], c->sp[-1], op)) {
        --c->sp;
        return;
    }
    Operands o(c);
    if (!promote(c, o, detail_of(op)) || is_dynamic(o.a->type_word()))
        refuse(c, o, detail_of(op));
    arithmetic(c, o, op);
}

void op_add(VMCONTEXTE* c) { general(c, Arith::Add); }
void op_sub(VMCONTEXTE* c) { general(c, Arith::Sub); }
void op_mul(VMCONTEXTE* c) { general(c, Arith::Mul); }
void op_div(VMCONTEXTE* c) { general(c, Arith::Div); }

void op_mod(VMCONTEXTE* c) {
    Operands o(c);
    convert_cell(c, *o.a, type::I32);
    convert_cell(c, o.b, type::I32);
    const std::int32_t x = o.a->i32(), y = o.b.i32();
    if (y == 0)
        division_by_zero(c);
    // The one quotient that does not fit (minimum by -1) leaves no remainder.
    o.a->set_i32(y == -1 ? 0 : x % y);
}

bool both_i16(VMCONTEXTE* c) { return c->cells(2)[0].type_word() == type::I16 && c->cells(2)[1].type_word() == type::I16; }

void op_add_i16(VMCONTEXTE* c) {
    if (!both_i16(c))
        return op_add(c);
    const std::int32_t y = c->pop()->i16();
    CELLULEVM* a = c->top();
    a->set_i16(wrap16(a->i16() + y));
}
void op_sub_i16(VMCONTEXTE* c) {
    if (!both_i16(c))
        return op_sub(c);
    const std::int32_t y = c->pop()->i16();
    CELLULEVM* a = c->top();
    a->set_i16(wrap16(a->i16() - y));
}
void op_mul_i16(VMCONTEXTE* c) {
    CELLULEVM* p = c->cells(2);
    if (p[0].type_word() == type::I16 && p[1].type_word() == type::I16) {
        const std::int32_t r = std::int32_t(p[0].i16()) * p[1].i16();
        if (r >= 0 && r <= 32767) {
            c->pop();
            c->top()->set_i16(static_cast<std::int16_t>(r));
            return;
        }
    }
    op_mul(c);
}
void op_add_r8(VMCONTEXTE* c) {
    const double y = c->pop()->f64();
    CELLULEVM* a = c->top();
    a->set_f64(a->f64() + y);
}
void op_sub_r8(VMCONTEXTE* c) {
    const double y = c->pop()->f64();
    CELLULEVM* a = c->top();
    a->set_f64(a->f64() - y);
}
void op_mul_i32(VMCONTEXTE* c) {
    const std::uint32_t y = c->pop()->u32();
    CELLULEVM* a = c->top();
    a->set_i32(s(a->u32() * y));
}
void op_mul_r8(VMCONTEXTE* c) {
    const double y = c->pop()->f64();
    CELLULEVM* a = c->top();
    a->set_f64(a->f64() * y);
}
void op_div_i16(VMCONTEXTE* c) {
    const std::int16_t y = c->pop()->i16();
    if (y == 0)
        division_by_zero(c);
    CELLULEVM* a = c->top();
    a->set_f64(double(a->i16()) / double(y));
}
void op_div_i32(VMCONTEXTE* c) {
    const std::int32_t y = c->pop()->i32();
    if (y == 0)
        division_by_zero(c);
    CELLULEVM* a = c->top();
    a->set_f64(double(a->i32()) / double(y));
}
void op_div_r8(VMCONTEXTE* c) {
    const double y = c->pop()->f64();
    if (y == 0.0)
        division_by_zero(c);
    CELLULEVM* a = c->top();
    a->set_f64(a->f64() / y);
}
void op_mod_i16(VMCONTEXTE* c) {
    const std::int32_t y = c->pop()->i16();
    if (y == 0)
        division_by_zero(c);
    CELLULEVM* a = c->top();
    a->set_i16(wrap16(std::int32_t(a->i16()) % y));
}
void op_mod_i32(VMCONTEXTE* c) {
    const std::int32_t y = c->pop()->i32();
    if (y == 0)
        division_by_zero(c);
    CELLULEVM* a = c->top();
    a->set_i32(y == -1 ? 0 : a->i32() % y);
}

// ---- Negation -------------------------------------------------------------------

void op_neg(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (t->desc().dim_count())
        raise(c, msg::IndiceManquant);
    normalise(c, *t);
    switch (t->type_word()) {
    case type::I16:
        t->set_i16(wrap16(-std::int32_t(t->i16())));
        return;
    case type::I32:
    case type::U32:
        t->set_i32(s(0u - t->u32()));
        return;
    case type::R4:
        t->set_f32(-t->f32());
        return;
    case type::R8:
        t->set_f64(-t->f64());
        return;
    case type::Currency: {
        MONETAIRE10 m = currency_of(*t);
        VAL_vMonetaireNegation(&m);
        set_currency(*t, m);
        return;
    }
    default:
        VAL_vLibereCelluleTemporaire(*t);
        raise(c, msg::TypeIncorrect, msg::UneOperationMoins);
    }
}
void op_neg_i16(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (t->type_word() != type::I16)
        return op_neg(c);
    t->set_i16(wrap16(-std::int32_t(t->i16())));
}
void op_neg_i32(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    t->set_i32(s(0u - t->u32()));
}
void op_neg_r8(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    t->set_f64(-t->f64());
}

// ---- Comparisons ----------------------------------------------------------------

bool equal8(double x, double y) {
    const double d = x - y;
    return d > -0.00001 && d < 0.00001;
}
bool equal4(float x, float y) {
    const double d = double(x) - double(y);
    return d >= -0.00001 && d <= 0.00001;
}

enum class Cmp { Ne, Lt, Le, Eq, Ge, Gt };

bool from_order(int order, Cmp k) {
    switch (k) {
    case Cmp::Ne:
        return order != 0;
    case Cmp::Lt:
        return order < 0;
    case Cmp::Le:
        return order <= 0;
    case Cmp::Eq:
        return order == 0;
    case Cmp::Ge:
        return order >= 0;
    default:
        return order > 0;
    }
}

template <class T> int order_of(T x, T y) { return x < y ? -1 : (y < x ? 1 : 0); }

bool compare(VMCONTEXTE* c, Operands& o, Cmp k) {
    const bool equality = k == Cmp::Eq || k == Cmp::Ne;
    const std::uint16_t wa = o.a->type_word(), wb = o.b.type_word();
    if (equality) {
        if (wa == type::Memo && wb == type::Memo) {
            if (o.a->u32() && o.b.u32())
                raise(c, msg::TypeIncorrect, msg::UneComparaison);
            return (o.a->u32() == o.b.u32()) == (k == Cmp::Eq);
        }
        // A 4-byte and an 8-byte real: compared at 4 bytes, unequal beyond their range.
        if ((wa == type::R4 && wb == type::R8) || (wa == type::R8 && wb == type::R4)) {
            const float f = wa == type::R4 ? o.a->f32() : o.b.f32();
            const double d = wa == type::R8 ? o.a->f64() : o.b.f64();
            const bool eq = d >= -3.4028234663852886e38 && d <= 3.4028234663852886e38 && equal4(f, static_cast<float>(d));
            return eq == (k == Cmp::Eq);
        }
    }
    if (!promote(c, o, msg::UneComparaison))
        refuse(c, o, msg::UneComparaison);
    const std::uint16_t w = o.a->type_word();
    if (is_dynamic(w)) {
        if (!equality)
            refuse(c, o, msg::UneComparaison);
        return (o.a->u32() == o.b.u32()) == (k == Cmp::Eq);
    }
    switch (w) {
    case type::I16:
        return from_order(order_of(o.a->i16(), o.b.i16()), k);
    case type::I32:
        return from_order(order_of(o.a->i32(), o.b.i32()), k);
    case type::U32:
        return from_order(order_of(o.a->u32(), o.b.u32()), k);
    case type::R4:
        if (equality)
            return equal4(o.a->f32(), o.b.f32()) == (k == Cmp::Eq);
        return from_order(order_of(o.a->f32(), o.b.f32()), k);
    case type::R8:
        if (equality)
            return equal8(o.a->f64(), o.b.f64()) == (k == Cmp::Eq);
        return from_order(order_of(o.a->f64(), o.b.f64()), k);
    case type::Currency:
        return from_order(VAL_nMonetaireCompare(currency_of(*o.a), currency_of(o.b)), k);
    case type::DynString: {
        const int r = VAL_nChaineCompareExacte(o.a->string(), o.b.string());
        free_both(o);
        return from_order(r, k);
    }
    default:
        refuse(c, o, msg::UneComparaison);
    }
}

template <Cmp K> void op_compare(VMCONTEXTE* c) {
    Operands o(c);
    const bool r = compare(c, o, K);
    o.a->set_i16(r ? 1 : 0);
}

template <Cmp K> void op_compare_i16(VMCONTEXTE* c) {
    if (!both_i16(c))
        return op_compare<K>(c);
    const std::int16_t y = c->pop()->i16();
    CELLULEVM* a = c->top();
    a->set_i16(from_order(order_of(a->i16(), y), K) ? 1 : 0);
}

template <Cmp K> void op_compare_r8(VMCONTEXTE* c) {
    const double y = c->pop()->f64();
    CELLULEVM* a = c->top();
    const double x = a->f64();
    bool r;
    if (K == Cmp::Eq)
        r = equal8(x, y);
    else if (K == Cmp::Ne)
        r = !equal8(x, y);
    else
        r = from_order(order_of(x, y), K);
    a->set_i16(r ? 1 : 0);
}

void op_loose_eq(VMCONTEXTE* c) {
    Operands o(c);
    if (o.a->type_word() != type::DynString || o.b.type_word() != type::DynString) {
        free_both(o);
        raise(c, msg::CompareSouple);
    }
    const bool eq = VAL_nChaineCompareSouple(o.a->string(), o.b.string()) == 0;
    free_both(o);
    o.a->set_i16(eq ? 1 : 0);
}

// ---- Logic ------------------------------------------------------------------------

bool truth(VMCONTEXTE* c, CELLULEVM& v, std::uint32_t detail) {
    check_scalar(c, v);
    normalise(c, v);
    switch (v.type_word()) {
    case type::I16:
        return v.i16() != 0;
    case type::I32:
        return v.i32() != 0;
    case type::R4:
    case type::R8:
        return !real_is_zero(v);
    default:
        VAL_vLibereCelluleTemporaire(v);
        raise(c, msg::TypeIncorrect, detail);
    }
}

void op_and(VMCONTEXTE* c) {
    CELLULEVM b = *c->pop();
    FreedOnExit b_freed(b);
    CELLULEVM* a = c->top();
    const bool x = truth(c, *a, msg::UnEtLogique);
    const bool y = truth(c, b, msg::UnEtLogique);
    a->set_i16(x && y ? 1 : 0);
}
void op_or(VMCONTEXTE* c) {
    CELLULEVM b = *c->pop();
    FreedOnExit b_freed(b);
    CELLULEVM* a = c->top();
    const bool x = truth(c, *a, msg::UnOuLogique);
    const bool y = truth(c, b, msg::UnOuLogique);
    a->set_i16(x || y ? 1 : 0);
}
void op_not(VMCONTEXTE* c) {
    CELLULEVM* a = c->top();
    a->set_i16(truth(c, *a, msg::UneNegationLogique) ? 0 : 1);
}
void op_and_i16(VMCONTEXTE* c) {
    const std::int16_t y = c->pop()->i16();
    CELLULEVM* a = c->top();
    a->set_i16(a->i16() != 0 && y != 0 ? 1 : 0);
}
void op_or_i16(VMCONTEXTE* c) {
    const std::int16_t y = c->pop()->i16();
    CELLULEVM* a = c->top();
    a->set_i16(a->i16() != 0 || y != 0 ? 1 : 0);
}
void op_not_i16(VMCONTEXTE* c) {
    CELLULEVM* a = c->top();
    a->set_i16(a->i16() == 0 ? 1 : 0);
}

// ---- Increments and compound assignments -------------------------------------------

// Adds or subtracts the operand to the referenced variable (or field).
void compound(VMCONTEXTE* c, const CELLULEVM& target, CELLULEVM& operand, bool add) {
    const std::uint32_t detail = msg::UneAddition;
    check_scalar(c, operand);
    normalise(c, operand);
    const bool field = target.base() == type::Field && !(target.type_byte() & type::ByRef);
    if (field) {
        // The field's value, then the operand: a text of the field comes first.
        CELLULEVM current = target;
        normalise(c, current);
        *c->push() = current;
        *c->push() = operand;
        operand.clear(); // the stack holds it now
        general(c, add ? Arith::Add : Arith::Sub);
        CELLULEVM result = *c->pop();
        VM_vAffecte(c, target, result);
        return;
    }
    if (!(target.type_byte() & type::ByRef) || target.desc().dim_count())
        raise(c, msg::TypeIncorrect, detail);
    std::uint8_t* p = referenced(c, target);
    TypeDescriptor td = target.desc();
    const std::uint16_t T = static_cast<std::uint16_t>(td.word() & ~type::ByRef);
    switch (T) {
    case type::U8:
    case type::I16:
    case type::U16:
    case type::I32:
    case type::U32: {
        convert_cell(c, operand, type::I32);
        add_to_integer(p, T, add ? operand.u32() : 0u - operand.u32());
        return;
    }
    case type::R4:
    case type::R8: {
        convert_cell(c, operand, type::R8);
        const double y = add ? operand.f64() : -operand.f64();
        if (T == type::R4)
            bytes::put_f32(p, 0, narrow_to_float(double(bytes::get_f32(p)) + y));
        else
            bytes::put_f64(p, 0, bytes::get_f64(p) + y);
        return;
    }
    case type::Currency: {
        convert_cell(c, operand, type::Currency);
        MONETAIRE10 m;
        std::memcpy(m.bytes, p, 10);
        const MONETAIRE10 n = currency_of(operand);
        if (!(add ? VAL_pMonetaireAjoute(&m, n) : VAL_pMonetaireSoustrait(&m, n)))
            raise(c, msg::NombreTropGrand, detail);
        std::memcpy(p, m.bytes, 10);
        return;
    }
    case type::DynString:
        if (!add)
            break;
        convert_cell(c, operand, type::DynString);
        VAL_vChaineAjoute(c, p, operand.string());
        operand.clear(); // appended (a temporary one freed)
        return;
    case type::LenLed:
    case type::ZText: {
        if (!add)
            break;
        convert_cell(c, operand, type::DynString);
        const TextView have = text_of(p, static_cast<std::uint8_t>(T), td.length);
        const char* s = operand.string();
        const std::uint32_t n = VAL_nChaineLongueur(s);
        std::uint32_t room = td.length ? td.length - 1u : 0u;
        if (T == type::LenLed && room > 255)
            room = 255;
        const std::uint32_t keep = have.length + n > room ? (room > have.length ? room - have.length : 0) : n;
        char* dst = reinterpret_cast<char*>(p) + (T == type::LenLed ? 1 : 0);
        std::memmove(dst + have.length, s, keep);
        if (T == type::LenLed)
            p[0] = static_cast<std::uint8_t>(have.length + keep);
        else if (td.length)
            dst[have.length + keep] = 0;
        VAL_vLibereCelluleTemporaire(operand);
        return;
    }
    default:
        break;
    }
    VAL_vLibereCelluleTemporaire(operand);
    raise(c, msg::TypeIncorrect, detail);
}

// ++, -- and -= have no text form (only += appends): a referenced text is a
// wrong type.
bool text_target(const CELLULEVM& target) {
    const std::uint16_t T = static_cast<std::uint16_t>(target.type_word() & ~type::ByRef);
    return T == type::DynString || T == type::LenLed || T == type::ZText;
}

void op_inc(VMCONTEXTE* c) {
    CELLULEVM target = *c->pop();
    FreedOnExit target_freed(target);
    if (text_target(target))
        raise(c, msg::TypeIncorrect, msg::UneAddition);
    CELLULEVM one;
    one.set_i16(1);
    compound(c, target, one, true);
}
void op_dec(VMCONTEXTE* c) {
    CELLULEVM target = *c->pop();
    FreedOnExit target_freed(target);
    CELLULEVM one;
    one.set_i16(1);
    compound(c, target, one, false);
}
void op_addeq(VMCONTEXTE* c) {
    CELLULEVM v = *c->pop();
    FreedOnExit v_freed(v);
    CELLULEVM target = *c->pop();
    FreedOnExit target_freed(target);
    compound(c, target, v, true);
}
void op_subeq(VMCONTEXTE* c) {
    CELLULEVM v = *c->pop();
    FreedOnExit v_freed(v);
    CELLULEVM target = *c->pop();
    FreedOnExit target_freed(target);
    if (text_target(target))
        raise(c, msg::TypeIncorrect, msg::UneAddition);
    compound(c, target, v, false);
}

// The fast forms on a referenced variable of their own type; another target
// goes to the general form.
bool refers_to(const CELLULEVM& cell, std::uint8_t t) {
    return cell.type_byte() == (t | type::ByRef) && cell.b[11] == 0 && cell.ptr();
}
void op_inc_i16(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (!refers_to(*t, type::I16))
        return op_inc(c);
    auto* p = static_cast<std::uint8_t*>(c->pop()->ptr());
    bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) + 1u));
}
void op_dec_i16(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (!refers_to(*t, type::I16))
        return op_dec(c);
    auto* p = static_cast<std::uint8_t*>(c->pop()->ptr());
    bytes::put_u16(p, 0, static_cast<std::uint16_t>(bytes::get_u16(p) - 1u));
}
void op_inc_r8(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (!refers_to(*t, type::R8))
        return op_inc(c);
    auto* p = static_cast<std::uint8_t*>(c->pop()->ptr());
    bytes::put_f64(p, 0, bytes::get_f64(p) + 1.0);
}
void op_dec_r8(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    if (!refers_to(*t, type::R8))
        return op_dec(c);
    auto* p = static_cast<std::uint8_t*>(c->pop()->ptr());
    bytes::put_f64(p, 0, bytes::get_f64(p) - 1.0);
}
template <bool Add> void op_addeq_i16(VMCONTEXTE* c) {
    CELLULEVM* p2 = c->cells(2);
    if (!refers_to(p2[0], type::I16) || p2[1].type_word() != type::I16)
        return Add ? op_addeq(c) : op_subeq(c);
    const std::uint32_t y = static_cast<std::uint32_t>(std::int32_t(c->pop()->i16()));
    auto* p = static_cast<std::uint8_t*>(c->pop()->ptr());
    bytes::put_u16(p, 0, static_cast<std::uint16_t>(Add ? bytes::get_u16(p) + y : bytes::get_u16(p) - y));
}
template <bool Add> void op_addeq_r8(VMCONTEXTE* c) {
    CELLULEVM* p2 = c->cells(2);
    if (!refers_to(p2[0], type::R8) || p2[1].type_word() != type::R8)
        return Add ? op_addeq(c) : op_subeq(c);
    const double y = c->pop()->f64();
    auto* p = static_cast<std::uint8_t*>(c->pop()->ptr());
    bytes::put_f64(p, 0, Add ? bytes::get_f64(p) + y : bytes::get_f64(p) - y);
}

// Local forms: the storage of a 16-bit or 32-bit local.
std::uint8_t* integer_local(VMCONTEXTE* c, std::uint8_t t) {
    VARIABLEVM& v = bound_local(c);
    if (!v.value || v.desc.word() != t)
        raise(c, msg::TypeIncorrect, msg::UneAddition);
    return static_cast<std::uint8_t*>(v.value);
}
template <bool Add> void op_addl_i16(VMCONTEXTE* c) {
    std::uint8_t* p = integer_local(c, type::I16);
    const std::uint32_t y = static_cast<std::uint32_t>(std::int32_t(c->pop()->i16()));
    bytes::put_u16(p, 0, static_cast<std::uint16_t>(Add ? bytes::get_u16(p) + y : bytes::get_u16(p) - y));
}
template <bool Add> void op_addl_i32i16(VMCONTEXTE* c) {
    std::uint8_t* p = integer_local(c, type::I32);
    const std::uint32_t y = static_cast<std::uint32_t>(std::int32_t(c->pop()->i16()));
    bytes::put_u32(p, 0, Add ? bytes::get_u32(p) + y : bytes::get_u32(p) - y);
}
template <bool Add> void op_addl_i32(VMCONTEXTE* c) {
    std::uint8_t* p = integer_local(c, type::I32);
    const std::uint32_t y = c->pop()->u32();
    bytes::put_u32(p, 0, Add ? bytes::get_u32(p) + y : bytes::get_u32(p) - y);
}

// ---- Text extraction and sizes ----------------------------------------------------

std::int32_t pop_position(VMCONTEXTE* c) {
    CELLULEVM n = *c->pop();
    FreedOnExit n_freed(n);
    check_scalar(c, n);
    normalise(c, n);
    convert_cell(c, n, type::I32);
    return n.i32();
}

int clamp_int(std::int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

void extract(VMCONTEXTE* c, std::int64_t from, std::int64_t to, std::uint32_t detail) {
    CELLULEVM* t = c->top();
    check_scalar(c, *t);
    normalise(c, *t);
    if (t->type_word() != type::DynString)
        raise(c, msg::TypeIncorrect, detail);
    char* s = t->string();
    char* r = VAL_pChaineTranche(c, s, clamp_int(from), clamp_int(to));
    if (s && VAL_bChaineTemporaire(s))
        VAL_vChaineLibere(s);
    t->set_string(r);
}

void op_charat(VMCONTEXTE* c) {
    const std::int64_t n = pop_position(c);
    extract(c, n, n, msg::ExtractionCaractere);
}
void op_mid_fl(VMCONTEXTE* c) {
    const std::int64_t last = pop_position(c);
    const std::int64_t first = pop_position(c);
    extract(c, first, last, msg::UneExtraction);
}
void op_mid_fc(VMCONTEXTE* c) {
    const std::int64_t count = pop_position(c);
    const std::int64_t first = pop_position(c);
    extract(c, first, first + count - 1, msg::UneExtraction);
}
void op_leftto(VMCONTEXTE* c) {
    const std::int64_t last = pop_position(c);
    extract(c, 1, last, msg::UneExtraction);
}
void op_from(VMCONTEXTE* c) {
    const std::int64_t first = pop_position(c);
    extract(c, first, 65535, msg::UneExtraction);
}

void set_length(CELLULEVM& cell, std::uint32_t n) {
    if (n > 32767)
        cell.set_i32(static_cast<std::int32_t>(n));
    else
        cell.set_i16(static_cast<std::int16_t>(n));
}

void op_len(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    check_scalar(c, *t);
    if (t->base() == type::Field)
        normalise(c, *t);
    const std::uint8_t b = t->base();
    if (b < type::DynString || b > type::ZText)
        raise(c, msg::ChaineAttendue);
    if (t->type_byte() & type::ByRef) {
        const TextView v = text_of(referenced(c, *t), b, t->length());
        set_length(*t, v.length);
        return;
    }
    if (b != type::DynString)
        raise(c, msg::ChaineAttendue);
    const std::uint32_t n = VAL_nChaineLongueur(t->string());
    VAL_vLibereCelluleTemporaire(*t);
    set_length(*t, n);
}

void op_sizeof(VMCONTEXTE* c) {
    CELLULEVM* t = c->top();
    TypeDescriptor d = t->desc();
    d.type &= static_cast<std::uint8_t>(~type::ByRef);
    std::uint32_t n;
    if (d.dim_count())
        n = VAL_nNbElements(d);
    else if (d.word() == type::DynString)
        n = 4;
    else if (d.word() == type::LenLed || d.word() == type::ZText)
        n = d.length ? d.length - 1u : 0u;
    else if (d.word() == type::DynArray || d.word() == type::DynArrayRef)
        raise(c, msg::TableauNonAlloue);
    else if (d.word() == type::Object)
        n = d.length >= 4 ? d.length - 4u : 0u;
    else
        n = VAL_nTaille(d, false, nullptr);
    VAL_vLibereCelluleTemporaire(*t);
    t->set_i32(static_cast<std::int32_t>(n));
}

} // namespace

void install_operator_opcodes() {
    install_handler(Op::NEG, op_neg);
    install_handler(Op::NEG_I16, op_neg_i16);
    install_handler(Op::NEG_I32, op_neg_i32);
    install_handler(Op::NEG_R8, op_neg_r8);
    install_handler(Op::ADD, op_add);
    install_handler(Op::ADD_I16, op_add_i16);
    install_handler(Op::ADD_R8, op_add_r8);
    install_handler(Op::SUB, op_sub);
    install_handler(Op::SUB_I16, op_sub_i16);
    install_handler(Op::SUB_R8, op_sub_r8);
    install_handler(Op::MUL, op_mul);
    install_handler(Op::MUL_I16, op_mul_i16);
    install_handler(Op::MUL_I32, op_mul_i32);
    install_handler(Op::MUL_R8, op_mul_r8);
    install_handler(Op::DIV, op_div);
    install_handler(Op::DIV_I16, op_div_i16);
    install_handler(Op::DIV_I32, op_div_i32);
    install_handler(Op::DIV_R8, op_div_r8);
    install_handler(Op::NE, op_compare<Cmp::Ne>);
    install_handler(Op::NE_I16, op_compare_i16<Cmp::Ne>);
    install_handler(Op::NE_R8, op_compare_r8<Cmp::Ne>);
    install_handler(Op::LT, op_compare<Cmp::Lt>);
    install_handler(Op::LT_I16, op_compare_i16<Cmp::Lt>);
    install_handler(Op::LT_R8, op_compare_r8<Cmp::Lt>);
    install_handler(Op::LE, op_compare<Cmp::Le>);
    install_handler(Op::LE_I16, op_compare_i16<Cmp::Le>);
    install_handler(Op::LE_R8, op_compare_r8<Cmp::Le>);
    install_handler(Op::EQ, op_compare<Cmp::Eq>);
    install_handler(Op::EQ_I16, op_compare_i16<Cmp::Eq>);
    install_handler(Op::EQ_R8, op_compare_r8<Cmp::Eq>);
    install_handler(Op::GE, op_compare<Cmp::Ge>);
    install_handler(Op::GE_I16, op_compare_i16<Cmp::Ge>);
    install_handler(Op::GE_R8, op_compare_r8<Cmp::Ge>);
    install_handler(Op::GT, op_compare<Cmp::Gt>);
    install_handler(Op::GT_I16, op_compare_i16<Cmp::Gt>);
    install_handler(Op::GT_R8, op_compare_r8<Cmp::Gt>);
    install_handler(Op::AND, op_and);
    install_handler(Op::AND_I16, op_and_i16);
    install_handler(Op::OR, op_or);
    install_handler(Op::OR_I16, op_or_i16);
    install_handler(Op::NOT, op_not);
    install_handler(Op::NOT_I16, op_not_i16);
    install_handler(Op::INC, op_inc);
    install_handler(Op::INC_I16, op_inc_i16);
    install_handler(Op::INC_R8, op_inc_r8);
    install_handler(Op::ADDEQ, op_addeq);
    install_handler(Op::ADDEQ_I16, op_addeq_i16<true>);
    install_handler(Op::ADDEQ_R8, op_addeq_r8<true>);
    install_handler(Op::ADDL_I16, op_addl_i16<true>);
    install_handler(Op::ADDL_I32I16, op_addl_i32i16<true>);
    install_handler(Op::ADDL_I32, op_addl_i32<true>);
    install_handler(Op::DEC, op_dec);
    install_handler(Op::DEC_I16, op_dec_i16);
    install_handler(Op::DEC_R8, op_dec_r8);
    install_handler(Op::SUBEQ, op_subeq);
    install_handler(Op::SUBEQ_I16, op_addeq_i16<false>);
    install_handler(Op::SUBEQ_R8, op_addeq_r8<false>);
    install_handler(Op::SUBL_I16, op_addl_i16<false>);
    install_handler(Op::SUBL_I32I16, op_addl_i32i16<false>);
    install_handler(Op::SUBL_I32, op_addl_i32<false>);
    install_handler(Op::LOOSEEQ, op_loose_eq);
    install_handler(Op::MOD, op_mod);
    install_handler(Op::MOD_I16, op_mod_i16);
    install_handler(Op::MOD_I32, op_mod_i32);
    install_handler(Op::LEN, op_len);
    install_handler(Op::CHARAT, op_charat);
    install_handler(Op::MID_FL, op_mid_fl);
    install_handler(Op::MID_FC, op_mid_fc);
    install_handler(Op::LEFTTO, op_leftto);
    install_handler(Op::FROM, op_from);
    install_handler(Op::SIZEOF, op_sizeof);
}

} // namespace qx

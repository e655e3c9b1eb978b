// The class layer: classes read from compiled descriptions and laid out,
// layout errors, the access and confusion errors of look-ups, virtual
// dispatch, dynamic objects and their checks, and the report of objects
// never freed.
#include "kit.h"

#include "foundation/memory.h"
#include "language/classes/class_layer.h"
#include "language/values/conversions.h"
#include "language/vm/errors.h"
#include "layer/arena.h"
#include "layer/bytes.h"

#include <cstring>
#include <string>
#include <vector>

namespace qx::test {
namespace {

// An access byte of 0x3 turns away look-ups made with acces::OtherValue but still lets
// acces::OwnValue through, as AccessAndConfusionErrors checks. With 0x3F the OtherValue look-ups
// succeed too.
constexpr std::uint8_t kAll = 0x3F, kPrivate = 0x3;

// Input for description(), one entry per member. The defaults give an accessible, non-global
// member without a class, so a plain field needs only its name and type. Object members must also
// give the class name, because the descriptor itself holds only the type.
struct Member {
    Member(std::string n, TypeDescriptor d, std::string cls = "", std::uint8_t a = kAll, bool g = false)
        : name(std::move(n)), desc(d), class_name(std::move(cls)), access(a), global(g) {}
    std::string name;
    TypeDescriptor desc;
    std::string class_name; // empty: none
    std::uint8_t access;
    bool global;
};

// The length counts for type::Fixed, where it is the number of bytes held. An array cannot be made
// here alone: its dimension goes into the type byte and its extent into dims afterwards, as
// MembersAreConstructedAndDestroyedInPlace does.
TypeDescriptor of(std::uint8_t t, std::uint16_t length = 0) {
    TypeDescriptor d;
    d.type = t;
    d.length = length;
    return d;
}

// A compiled class description.
std::vector<std::uint8_t> description(const std::string& name, std::vector<std::pair<std::string, std::uint8_t>> ancestors,
                                      std::vector<Member> members) {
    // The layout has no counts, only lengths before names and a flag before each record. For class
    // A with ancestor B at kAll and no members the bytes are 00 00, 01 'A', 01 01 'B' 3F, 04.
    std::vector<std::uint8_t> b{0, 0};
    auto put_name = [&](const std::string& s) {
        // The length takes one byte, so a name must stay within 255 characters. A longer one would
        // store a wrapped length while its whole text was still appended.
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    };
    // The flag byte before member i: its class and global bits, the end after the last.
    auto member_flag = [&](std::size_t i) -> std::uint8_t {
        // This also covers a class without members: the call for member 0 then writes the end flag
        // at once.
        if (i >= members.size())
            return 0x4;
        // The bits combine, so a global object member would get 0x18. The 0x8 bit has to agree
        // with the class name written after the descriptor, since it is the sign that one follows.
        return static_cast<std::uint8_t>((members[i].class_name.empty() ? 0 : 0x8) | (members[i].global ? 0x10 : 0));
    };
    put_name(name);
    for (const auto& [ancestor, access] : ancestors) {
        // Every ancestor has its own 0x1 in front. None of the member flags uses that bit, so the
        // first byte without it ends the ancestor list.
        b.push_back(0x1);
        put_name(ancestor);
        b.push_back(access);
    }
    b.push_back(member_flag(0));
    for (std::size_t i = 0; i < members.size(); ++i) {
        put_name(members[i].name);
        b.push_back(members[i].access);
        // The descriptor goes in through its own write(), in its stored form of kDescriptorSize
        // bytes, so padding or byte order of the C++ struct never reaches the description.
        std::uint8_t d[kDescriptorSize];
        members[i].desc.write(d);
        b.insert(b.end(), d, d + kDescriptorSize);
        if (!members[i].class_name.empty())
            put_name(members[i].class_name);
        // The flag for the next member is written at the tail of this one. That keeps a flag in
        // front of every member and leaves exactly one end flag after the last.
        b.push_back(member_flag(i + 1));
    }
    return b;
}

// The classes are registered in the layer behind the CLASSE_ functions, not in the fixture. A test
// that needs an empty registry, or that ends the layer itself, therefore pairs CLASSE_vFin with a
// new CLASSE_bInit.
class Classes : public ContextTest {
protected:
    CLASSE* read(const std::vector<std::uint8_t>& d) { return CLASSE_pLitDescription(d.data(), d.size(), true); }
    // Gives 0 when the layout raises nothing, otherwise the error number. The error stays in
    // ctx->error afterwards, which is what lets error_detail() and the message checks read it.
    std::uint32_t layout_error() {
        return raised_by(ctx, [&] { CLASSE_vOrganiseTout(ctx); });
    }
    std::string error_detail() const { return ctx->error ? ctx->error->detail : std::string(); }
};

// Sizes build up from the bottom. FORME is a 4-byte head, 4 for X and 10 for NOM, 18 in all;
// CERCLE is 4 + 18 + 8 = 30; DESSIN is 4 + 30 + 2 = 36. Reading them in the reverse order forces
// the layout to settle the dependencies.
TEST_F(Classes, LayoutOfAncestorsAndMembers) {
    // DESSIN names CERCLE and CERCLE names FORME before they are described.
    CLASSE* dessin = read(description("DESSIN", {}, {{"C", of(type::Object), "CERCLE"}, {"N", of(type::I16)}}));
    // G is global, so it adds nothing to the instance size. Its 4 bytes go into the block that the
    // class owns once for all its objects.
    CLASSE* cercle = read(description("CERCLE", {{"FORME", kAll}}, {{"R", of(type::R8)}, {"G", of(type::I32), "", kAll, true}}));
    CLASSE* forme = read(description("FORME", {}, {{"X", of(type::I32)}, {"NOM", of(type::Fixed, 10)}}));
    ASSERT_TRUE(dessin && cercle && forme);
    // DESSIN cannot know its size while CERCLE is undescribed, so it waits for the layout. FORME
    // depends on no other class and has its size as soon as it is read.
    EXPECT_TRUE(dessin->flags & classflag::Pending);
    EXPECT_FALSE(forme->flags & classflag::Pending);
    EXPECT_EQ(forme->instance_size, 4 + 4 + 10);
    EXPECT_EQ(layout_error(), 0u);
    EXPECT_EQ(cercle->ancestors[0].offset, 4);
    // The ancestor part is embedded whole, with its own 4-byte head, so the first member of CERCLE
    // starts at 22 and not at 18.
    EXPECT_EQ(cercle->members[0].offset, 4 + 18);
    EXPECT_EQ(cercle->instance_size, 4 + 18 + 8);
    EXPECT_EQ(cercle->global_size, 4);
    EXPECT_TRUE(cercle->global_block);
    EXPECT_EQ(dessin->members[0].offset, 4);
    // The description gave C no length. The layout fills it in with the instance size of CERCLE,
    // 30, and the offset of N depends on it.
    EXPECT_EQ(dessin->members[0].desc.length, cercle->instance_size);
    EXPECT_EQ(dessin->members[1].offset, 4 + 30);
    EXPECT_EQ(dessin->instance_size, 4 + 30 + 2);
    for (CLASSE* c : {dessin, cercle, forme})
        EXPECT_FALSE(c->flags & classflag::Pending) << c->name;

    TypeDescriptor d;
    CLASSE* member_class = nullptr;
    // X is inherited, so the look-up adds two offsets: 4 for the FORME part inside CERCLE and 4
    // for X inside FORME, which makes 8 from the start of the object.
    EXPECT_EQ(CLASSE_nMembreObjet(ctx, cercle, "X", acces::OtherValue, &d, &member_class), 4 + 4);
    EXPECT_EQ(d.base(), type::I32);
    EXPECT_EQ(CLASSE_nMembreObjet(ctx, dessin, "C", acces::OtherValue, &d, &member_class), 4);
    EXPECT_EQ(member_class, cercle);
    CLASSE* part = nullptr;
    EXPECT_EQ(CLASSE_nPartieAncetre(ctx, cercle, "FORME", acces::OtherValue, &part), 4);
    EXPECT_EQ(part, forme);
    // G is the only global member, so its address is the very start of the block.
    EXPECT_EQ(CLASSE_pMembreGlobal(ctx, cercle, "G", acces::OtherValue, &d, nullptr), cercle->global_block);
}

// Reading accepts names of classes not yet described, so neither a cycle nor a missing class can
// be told until the layout. A needs the size of B and B that of A, so no order of work could
// finish them.
TEST_F(Classes, ACycleAndAPlaceholderAreRefusedAtLayout) {
    ASSERT_TRUE(read(description("A", {{"B", kAll}}, {})));
    ASSERT_TRUE(read(description("B", {{"A", kAll}}, {})));
    EXPECT_EQ(layout_error(), msg::CycleClasses);
    // The accented letters are single bytes written as octal escapes. An octal escape ends after
    // three digits, so the letters that follow stay out of it.
    EXPECT_NE(ctx->error->pszMessage().find("Cycle d\351tect\351 dans la hi\351rarchie des classes"), std::string::npos);

    // A and B are still registered and still form a cycle. Without the restart the next layout
    // would meet them again, and the error for C could not be told apart.
    CLASSE_vFin(true);
    ASSERT_TRUE(CLASSE_bInit());
    // A missing class behind an object member is one case, a missing ancestor further down is the
    // other. Both raise the same error, and the detail names the missing class rather than the one
    // that refers to it.
    ASSERT_TRUE(read(description("C", {}, {{"F", of(type::Object), "FANTOME"}})));
    EXPECT_EQ(layout_error(), msg::ClasseNonDefinie);
    EXPECT_EQ(error_detail(), "FANTOME");

    CLASSE_vFin(true);
    ASSERT_TRUE(CLASSE_bInit());
    ASSERT_TRUE(read(description("D", {{"INCONNU", kAll}}, {})));
    EXPECT_EQ(layout_error(), msg::ClasseNonDefinie);
    EXPECT_EQ(error_detail(), "INCONNU");
}

// A refused description has to leave the registry as it was; a half-read class left there could be
// found by name or be taken up by a later layout.
TEST_F(Classes, MalformedDescriptionsLeaveNoClass) {
    // One ancestor and one member put every sort of record into the bytes, so the cuts fall inside
    // names, access bytes, the descriptor and just before the flags.
    const std::vector<std::uint8_t> good = description("E", {{"F", kAll}}, {{"M", of(type::I32)}});
    // Every cut of a description is refused; so is an unknown member type.
    for (std::size_t n = 0; n < good.size(); ++n) {
        // The cuts run from no bytes at all to a description lacking only its end flag, so even a
        // complete last member is refused without that flag.
        EXPECT_FALSE(CLASSE_pLitDescription(good.data(), n, true)) << n;
        EXPECT_FALSE(CLASSE_pTrouve("E")) << n;
    }
    EXPECT_FALSE(read(description("G", {}, {{"M", of(30)}})));
    EXPECT_FALSE(CLASSE_pTrouve("G"));
    // The same bytes, uncut, are accepted after all the refusals, so the failed attempts did not
    // leave the name taken.
    EXPECT_TRUE(read(good));
}

TEST_F(Classes, AccessAndConfusionErrors) {
    // Everything of the class and of its ancestor is private: a look-up from
    // outside fails and the kind the name has chooses the message.
    ASSERT_TRUE(read(description("ANC", {}, {})));
    CLASSE* c = read(description("K", {{"ANC", kPrivate}}, {{"M", of(type::I32), "", kPrivate},
                                                          {"GM", of(type::I32), "", kPrivate, true}}));
    ASSERT_TRUE(c);
    // The flag 0x2 makes a global method and 0 an ordinary one. The names go in as lower case and
    // are looked up below in capitals, so the look-up must ignore case.
    CLASSE_pAjouteMethode(c, "meth", 0, kPrivate);
    CLASSE_pAjouteMethode(c, "gmeth", 0x2, kPrivate);
    ASSERT_EQ(layout_error(), 0u);
    CLASSE* k = c;
    std::uint8_t* object = CLASSE_pNouvelObjet(k);
    ASSERT_TRUE(object);
    // The ordinary method look-up starts from an object instead of a class, so the object has to
    // be constructed before its class can be read from it.
    VM_vConstruitObjet(ctx, object, k, k);

    const char* names[6] = {"ZZ", "ANC", "M", "METH", "GMETH", "GM"};
    // Rows are the kind asked for, columns the name given. The diagonal is 4210: the kind is right
    // and only the access fails. Column ZZ gives the not-found errors. Elsewhere the actual kind
    // decides, such as 4211 for an ancestor, except where only the global quality differs: asking
    // for member M and naming GM gives 4564, and the reverse 4566.
    const std::uint32_t expected[5][6] = {
        // unknown, ancestor, member, method, global method, global member
        {4229, 4210, 4213, 4212, 4212, 4213}, // an ancestor expected
        {4209, 4211, 4210, 4212, 4212, 4564}, // a member
        {4208, 4211, 4213, 4210, 4565, 4213}, // a method
        {4208, 4211, 4213, 4567, 4210, 4213}, // a global method
        {4209, 4211, 4566, 4212, 4212, 4210}, // a global member
    };
    for (int kind = 0; kind < 5; ++kind)
        for (int actual = 0; actual < 6; ++actual) {
            const char* name = names[actual];
            const std::uint32_t id = raised_by(ctx, [&] {
                CodeBlock* block = nullptr;
                // The table rows count from 0 and the genre values from 1, hence the shift. The
                // default branch is the last row, the global member.
                switch (kind + 1) {
                case genre::Ancestor:
                    CLASSE_nPartieAncetre(ctx, k, name, acces::OtherValue, nullptr);
                    break;
                case genre::Member:
                    CLASSE_nMembreObjet(ctx, k, name, acces::OtherValue, nullptr, nullptr);
                    break;
                case genre::Method:
                    CLASSE_pChercheMethode(ctx, object, nullptr, name, &block);
                    break;
                case genre::GlobalMethod:
                    CLASSE_pMethodeGlobale(ctx, k, name, acces::OtherValue, &block);
                    break;
                default:
                    CLASSE_pMembreGlobal(ctx, k, name, acces::OtherValue, nullptr, nullptr);
                }
            });
            EXPECT_EQ(id, expected[kind][actual]) << "expected kind " << kind + 1 << ", name " << name;
        }
    // The five kinds end at 5, so a 6 matches none of them and comes out as a syntax error instead
    // of an access or confusion error.
    EXPECT_EQ(raised_by(ctx, [&] { CLASSE_nSignaleAcces(ctx, k, "M", 6); }), msg::ErreurSyntaxe);
    // Text with the name: the access message and a confusion.
    raised_by(ctx, [&] { CLASSE_nMembreObjet(ctx, k, "M", acces::OtherValue, nullptr, nullptr); });
    EXPECT_EQ(ctx->error->pszMessage(), "L'acc\350s \340 M est restreint");
    // From the class's own code the private member is there.
    EXPECT_EQ(CLASSE_nMembreObjet(ctx, k, "M", acces::OwnValue, nullptr, nullptr), 8);
    CLASSE_vLibereObjet(ctx, object);
}

TEST_F(Classes, VirtualDispatchFromAnAncestorPart) {
    // Loaded ancestor first (the override is virtual when its methods are
    // added) or descendant first (the layout makes it virtual).
    for (const bool ancestor_first : {true, false}) {
        SCOPED_TRACE(ancestor_first ? "ancestor first" : "descendant first");
        // The blocks are never run; only their addresses matter, to show which method was chosen.
        // The methods keep pointers to them, so CLASSE_vFin comes before the end of the loop body,
        // where they go out of scope.
        CodeBlock forme_aire, cercle_aire, forme_nom;
        auto load_forme = [&] {
            CLASSE* f = read(description("FORME", {}, {{"X", of(type::I32)}}));
            // The flag 0x4 marks the method virtual. The spelling differs from the AIRE of CERCLE
            // on purpose: an override must match without regard to case.
            CLASSE_pAjouteMethode(f, "Aire", 0x4, kAll)->block = &forme_aire;
            CLASSE_pAjouteMethode(f, "Nom", 0, kAll)->block = &forme_nom;
            return f;
        };
        CLASSE* forme = ancestor_first ? load_forme() : nullptr;
        CLASSE* cercle = read(description("CERCLE", {{"FORME", kAll}}, {{"R", of(type::I32)}}));
        ASSERT_TRUE(cercle);
        // Not marked virtual itself: it overrides a virtual method.
        CLASSE_pAjouteMethode(cercle, "AIRE", 0, kAll)->block = &cercle_aire;
        // In this order CERCLE already has its AIRE while FORME is still undescribed, so nothing
        // yet says that the method overrides a virtual one.
        if (!ancestor_first)
            forme = load_forme();
        ASSERT_EQ(layout_error(), 0u);
        EXPECT_TRUE(cercle->methods[0].is_virtual);

        std::uint8_t* object = CLASSE_pNouvelObjet(cercle);
        ASSERT_TRUE(object);
        VM_vConstruitObjet(ctx, object, cercle, cercle);
        // The FORME part follows the 4-byte head of the whole object. Construction gives it a head
        // of its own, so it can be asked for its class like a separate object.
        std::uint8_t* part = object + 4;
        EXPECT_EQ(CLASSE_pClasseObjet(part), forme);

        // The last field is the address the method must run on. It can differ from the address
        // searched, since a method expects the part of the class that holds it.
        struct Case {
            std::uint8_t* on;
            const char* ancestor;
            const char* method;
            CodeBlock* block;
            std::uint8_t* object;
        };
        const Case cases[] = {
            {part, nullptr, "aire", &cercle_aire, object}, // the most derived from the ancestor part
            {object, nullptr, "AIRE", &cercle_aire, object},
            {object, "FORME", "AIRE", &forme_aire, part},  // an explicit ancestor runs its own
            {object, nullptr, "NOM", &forme_nom, part},    // not virtual: the holder's part
        };
        for (const Case& c : cases) {
            CodeBlock* block = nullptr;
            EXPECT_EQ(CLASSE_pChercheMethode(ctx, c.on, c.ancestor, c.method, &block), c.object) << c.method;
            EXPECT_EQ(block, c.block) << c.method;
        }
        CLASSE_vLibereObjet(ctx, object);
        // The second round reads the same class names again and must find an empty registry, or
        // the loading order under test would not apply. The object is freed first, while its class
        // still exists.
        CLASSE_vFin(true);
        ASSERT_TRUE(CLASSE_bInit());
    }
}

// A text names a method from the current object (":M"), from one of its object members (":C::M")
// or by class ("FORME::M"). A text that leads nowhere must give null for both block and object,
// and raise nothing.
TEST_F(Classes, MethodsNamedInTextsAreFoundWithoutRaising) {
    CodeBlock forme_aire, forme_nom, cercle_aire, global_creer, dessin_trace;
    CLASSE* forme = read(description("FORME", {}, {{"X", of(type::I32)}}));
    CLASSE* cercle = read(description("CERCLE", {{"FORME", kAll}}, {{"R", of(type::I32)}}));
    CLASSE* dessin = read(description("DESSIN", {}, {{"C", of(type::Object), "CERCLE"}}));
    ASSERT_TRUE(forme && cercle && dessin);
    CLASSE_pAjouteMethode(forme, "AIRE", 0x4, kAll)->block = &forme_aire;
    CLASSE_pAjouteMethode(forme, "NOM", 0, kAll)->block = &forme_nom;
    CLASSE_pAjouteMethode(cercle, "AIRE", 0, kAll)->block = &cercle_aire;
    CLASSE_pAjouteMethode(cercle, "CREER", 0x2, kAll)->block = &global_creer;
    CLASSE_pAjouteMethode(dessin, "TRACE", 0, kAll)->block = &dessin_trace;
    ASSERT_EQ(layout_error(), 0u);
    std::uint8_t* drawing = CLASSE_pNouvelObjet(dessin);
    ASSERT_TRUE(drawing);
    VM_vConstruitObjet(ctx, drawing, dessin, dessin);
    // The circle is not allocated on its own: it lies inside the drawing at 4, and its FORME part
    // another 4 further on. Each of them still counts as an object that can be the current one.
    std::uint8_t* circle = drawing + dessin->members[0].offset;
    ASSERT_EQ(CLASSE_pClasseObjet(circle), cercle);
    std::uint8_t* circle_part = circle + cercle->ancestors[0].offset;

    struct Case {
        std::uint8_t* current; // the context's current object
        const char* text;
        CodeBlock* block;      // null: none found
        std::uint8_t* object;
    };
    const Case cases[] = {
        {drawing, ":TRACE", &dessin_trace, drawing},
        {drawing, "::TRACE", &dessin_trace, drawing},
        {drawing, ":C::AIRE", &cercle_aire, circle},            // a method of an object member
        {drawing, ":C::NOM", &forme_nom, circle_part},          // held by the member's ancestor part
        {circle, "FORME::AIRE", &forme_aire, circle_part},      // an ancestor's own version
        {circle, "CERCLE::AIRE", &cercle_aire, circle},         // the object's own class
        {circle, ":AIRE", &cercle_aire, circle},
        {drawing, "CERCLE::CREER", &global_creer, nullptr},     // a global method needs no object
        {nullptr, "CERCLE::CREER", &global_creer, nullptr},
        {drawing, ":INCONNUE", nullptr, nullptr},
        {drawing, ":C::INCONNUE", nullptr, nullptr},
        {drawing, ":ABSENT::AIRE", nullptr, nullptr},            // no such member
        {circle, "FANTOME::AIRE", nullptr, nullptr},             // no such class
        {circle, "DESSIN::TRACE", nullptr, nullptr},             // not a part of the object
        {nullptr, ":TRACE", nullptr, nullptr},                   // no current object
        {drawing, ":", nullptr, nullptr},
        {drawing, "::", nullptr, nullptr},
        {drawing, ":C::", nullptr, nullptr},
        {drawing, "TRACE", nullptr, nullptr},
        {drawing, ":A:B", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The context keeps the current object as an arena slot and not as a pointer, with 0
        // meaning none.
        ctx->current_object = c.current ? win::arena::slot_of(c.current) : 0;
        // The block starts out as a valid address, so a failed look-up passes only if it clears
        // the output itself.
        CodeBlock* block = &forme_aire;
        std::uint8_t* object = nullptr;
        EXPECT_EQ(raised_by(ctx, [&] { object = CLASSE_pMethodeNommee(ctx, c.text, &block); }), 0u) << c.text;
        EXPECT_EQ(block, c.block) << c.text;
        EXPECT_EQ(object, c.object) << c.text;
    }
    CodeBlock* none = &forme_aire;
    EXPECT_EQ(CLASSE_pMethodeNommee(nullptr, ":TRACE", &none), nullptr);
    EXPECT_EQ(none, nullptr) << "no context: nothing";
    // The last case left the drawing as the current object. It is cleared before the free, so the
    // context does not go on naming an object that is gone.
    ctx->current_object = 0;
    CLASSE_vLibereObjet(ctx, drawing);
}

// An address is accepted only if it is the start of a live object and the marks around it are
// intact. A refused free must change nothing, so the object can still be freed once the damage is
// undone.
TEST_F(Classes, DoubleFreeAndDamagedObjectsAreRefused) {
    CLASSE* c = read(description("OBJ", {}, {{"V", of(type::I32)}}));
    ASSERT_TRUE(c);
    ASSERT_EQ(layout_error(), 0u);
    std::uint8_t* a = CLASSE_pNouvelObjet(c);
    std::uint8_t* b = CLASSE_pNouvelObjet(c);
    ASSERT_TRUE(a && b);
    // One mark byte lies just before the object and one just after it. OBJ takes 4 + 4 bytes, so
    // its marks are at -1 and 8.
    EXPECT_EQ(a[-1], kAvantObjet);
    EXPECT_EQ(a[c->instance_size], kApresObjet);
    VM_vConstruitObjet(ctx, a, c, c);
    EXPECT_EQ(CLASSE_nVerifieObjet(a), 0u);
    EXPECT_TRUE(class_object_live(win::arena::slot_of(a)));
    EXPECT_EQ(raised_by(ctx, [&] { CLASSE_vLibereObjet(ctx, a); }), 0u);
    EXPECT_FALSE(class_object_live(win::arena::slot_of(a)));
    // The second free has to be caught from the layer's own records, since the memory no longer
    // belongs to the object.
    EXPECT_EQ(raised_by(ctx, [&] { CLASSE_vLibereObjet(ctx, a); }), msg::ObjetDynamiqueNonAlloue);
    // An address inside a live object is no object of its own.
    EXPECT_EQ(CLASSE_nVerifieObjet(b + 2), msg::ObjetDynamiqueNonAlloue);
    EXPECT_EQ(raised_by(ctx, [&] { CLASSE_vLibereObjet(ctx, b + 4); }), msg::ObjetDynamiqueNonAlloue);

    b[c->instance_size] = 0; // the trailing mark overwritten
    EXPECT_EQ(CLASSE_nVerifieObjet(b), msg::DonneesAlterees);
    EXPECT_EQ(raised_by(ctx, [&] { CLASSE_vLibereObjet(ctx, b); }), msg::DonneesAlterees);
    // Only b is left, as a was freed above. The count would be 0 if the refused free had removed
    // it before checking the mark.
    EXPECT_EQ(CLASSE_nNbObjets(c), 1u); // nothing destroyed
    b[c->instance_size] = kApresObjet;
    CLASSE_vLibereObjet(ctx, b);
    EXPECT_EQ(CLASSE_nNbObjets(c), 0u);
}

// A chunk is planned for about 5000 bytes. GRAND needs 4 + 4997 = 5001 for the instance alone,
// which would divide to 0, so the capacity is held at one object per chunk.
TEST_F(Classes, ObjectPoolsOfLargeInstances) {
    CLASSE* big = read(description("GRAND", {}, {{"T", of(type::Fixed, 4997)}}));
    CLASSE* small = read(description("PETIT", {}, {{"T", of(type::I32)}}));
    ASSERT_TRUE(big && small);
    EXPECT_EQ(big->instance_size, 5001);
    std::uint8_t* a = CLASSE_pNouvelObjet(big);
    std::uint8_t* b = CLASSE_pNouvelObjet(big);
    ASSERT_TRUE(a && b && CLASSE_pNouvelObjet(small));
    EXPECT_EQ(MEM_nCapaciteChunkPool(big->object_pool, 0), 1);
    // A PETIT instance takes 8 bytes and the two marks make it 10, so 500 objects fit in a chunk.
    EXPECT_EQ(MEM_nCapaciteChunkPool(small->object_pool, 0), 5000 / 10);
}

TEST_F(Classes, ObjectsLeftAtTheEndAreReportedInTestMode) {
    CLASSE* c = read(description("RESTE", {}, {}));
    ASSERT_TRUE(c);
    CLASSE_pNouvelObjet(c);
    CLASSE_pNouvelObjet(c);
    // Test mode is on only around the call that reports. It is a setting of the value layer and
    // not of the fixture, so leaving it on would affect whatever runs next.
    VAL_vSetModeTest(true);
    CLASSE_vFin(false);
    VAL_vSetModeTest(false);
    // Two objects are left but a single box appears, because the report gives a count for the
    // class. The classes are removed all the same, as the zero below shows.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Classe RESTE: 2 objet(s) non lib\351r\351(s)");
    EXPECT_EQ(boxes[0].caption, "Q-Langage");
    EXPECT_EQ(CLASSE_nNbClasses(), 0u);
    ASSERT_TRUE(CLASSE_bInit());
}

// A counting class: members constructed and destroyed in place, objects
// inside objects and arrays of objects.
TEST_F(Classes, MembersAreConstructedAndDestroyedInPlace) {
    ASSERT_TRUE(read(description("P", {}, {{"S", of(type::DynString)}})));
    // The number of dimensions sits in the upper bits of the type byte, above the base type. One
    // dimension of 3 makes TROIS an array of three P objects placed one after another.
    TypeDescriptor arr = of(static_cast<std::uint8_t>(type::Object | (1 << type::DimShift)));
    arr.dims[0] = 3;
    CLASSE* q = read(description("Q", {{"P", kAll}}, {{"UN", of(type::Object), "P"}, {"TROIS", arr, "P"}}));
    ASSERT_TRUE(q);
    ASSERT_EQ(layout_error(), 0u);
    CLASSE* p = CLASSE_pTrouve("P");
    // P is a head of 4 and a string slot of 4, so 8. Q adds its own head, the ancestor part, UN
    // and three elements: 4 + 8 + 8 + 24 = 44.
    EXPECT_EQ(q->instance_size, 4 + 8 + 8 + 3 * 8);
    std::uint8_t* o = CLASSE_pNouvelObjet(q);
    ASSERT_TRUE(o);
    VM_vConstruitObjet(ctx, o, q, q);
    // In order: the ancestor part, UN and the three elements of TROIS. Each must have been given
    // its own class during the construction of the whole.
    const std::size_t parts[] = {4, 12, 20, 28, 36};
    for (std::size_t at : parts)
        EXPECT_EQ(CLASSE_pClasseObjet(o + at), p) << at;
    // All five parts have class P, but the owner tells them apart: an ancestor part belongs to the
    // object derived from it, while a member object is complete in itself and is its own owner.
    EXPECT_EQ(CLASSE_pNoeudObjet(o + 4)->owner, q);
    EXPECT_EQ(CLASSE_pNoeudObjet(o + 12)->owner, p);
    CLASSE_vLibereObjet(ctx, o);
    EXPECT_EQ(CLASSE_nNbObjets(q), 0u);
}

} // namespace
} // namespace qx::test

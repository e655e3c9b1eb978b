// Opcodes of objects and dynamic arrays run in listings: construction and
// destruction counted by a class, arrays of objects resized, members and
// methods through the access rules, and the errors of wrong operands.
#include "ops_test_kit.h"

#include "language/classes/class_layer.h"
#include "language/vm/errors.h"

#include <string>
#include <vector>

namespace qx::test {
namespace {

constexpr std::uint8_t kAll = 0x3F;

// Description bytes of a class without ancestors: members as
// (name, descriptor, access, global, the class of an object member).
struct Field {
    std::string name;
    TypeDescriptor desc;
    std::uint8_t access;
    bool global;
    std::string cls = {};
};

std::vector<std::uint8_t> description(const std::string& name, const std::vector<Field>& fields) {
    std::vector<std::uint8_t> b{0, 0, static_cast<std::uint8_t>(name.size())};
    b.insert(b.end(), name.begin(), name.end());
    for (const Field& f : fields) {
        b.push_back(static_cast<std::uint8_t>((f.global ? 0x10 : 0) | (f.cls.empty() ? 0 : 0x8)));
        b.push_back(static_cast<std::uint8_t>(f.name.size()));
        b.insert(b.end(), f.name.begin(), f.name.end());
        b.push_back(f.access);
        std::uint8_t d[kDescriptorSize];
        f.desc.write(d);
        b.insert(b.end(), d, d + kDescriptorSize);
        if (!f.cls.empty()) {
            b.push_back(static_cast<std::uint8_t>(f.cls.size()));
            b.insert(b.end(), f.cls.begin(), f.cls.end());
        }
    }
    b.push_back(0x4);
    return b;
}

TypeDescriptor int32() {
    TypeDescriptor d;
    d.type = type::I32;
    return d;
}

// CPT counts its constructions and destructions in its global members NBC
// and NBD; V is a public member, SECRET a private one; LIT reads V.
// SANS has no constructor.
const char* kClassCode = R"(
.proc CONSTRUCTEUR.CPT
.notfunc
.access 63
.byname NBC nostore
 CMEMBER.THIS NBC, 1
 PUSHI32 1
 ADDEQ
 END
.end
.proc DESTRUCTEUR.CPT
.notfunc
.access 63
.byname NBD nostore
 CMEMBER.THIS NBD, 1
 PUSHI32 1
 ADDEQ
 END
.end
.proc LIT.CPT
.access 63
.byname V nostore
 METHCTX 1, 0, V
 RETVAL
 END
.end
)";

class ObjectOps : public OpsTest {
protected:
    void prepare_classes() {
        const std::vector<std::uint8_t> cpt_bytes =
            description("CPT", {{"V", int32(), kAll, false}, {"SECRET", int32(), 0x3, false},
                                {"NBC", int32(), kAll, true}, {"NBD", int32(), kAll, true}});
        const std::vector<std::uint8_t> sans_bytes = description("SANS", {{"V", int32(), kAll, false}});
        CLASSE* cpt = CLASSE_pLitDescription(cpt_bytes.data(), cpt_bytes.size(), true);
        ASSERT_TRUE(cpt);
        ASSERT_TRUE(CLASSE_pLitDescription(sans_bytes.data(), sans_bytes.size(), true));
        CLASSE_vOrganiseTout(nullptr);
        for (const char* m : {"CONSTRUCTEUR.CPT", "DESTRUCTEUR.CPT", "LIT.CPT"})
            ASSERT_TRUE(CLASSE_bAjouteMethodeBloc(cpt, store.find(m))) << m;
    }
    // Runs P, with the classes' methods in the store.
    RunResult eval_with_classes(const std::string& body) {
        store.clear();
        CLASSE_vFin(true);
        EXPECT_TRUE(CLASSE_bInit());
        store.add(std::string(kClassCode) + ".proc P\n" + body + "\n RETVAL\n END\n.end\n");
        prepare_classes();
        return run("P");
    }
};

// The counts of CPT as NBC * 100 + NBD.
const std::string kCounts = "\n CMEMBER CPT, NBC, 0\n PUSHI32 100\n MUL\n CMEMBER CPT, NBD, 0\n ADD";
const std::string kDecl = ".byname CPT class\n.byname SANS class\n.byname NBC nostore\n.byname NBD nostore\n"
                          ".byname V nostore\n.byname SECRET nostore\n.byname LIT nostore\n";

TEST_F(ObjectOps, ObjectsConstructedAndDestroyed) {
    const std::string cases[][2] = {
        // A dynamic object constructed at once, freed.
        {".local O dynobj\n REF O\n NEW CPT, 0\n ASSIGN\n VAL O\n DELETE" + kCounts, "i32 101"},
        // A local object constructed, destroyed, destroyed again (nothing).
        {".local O obj(12)\n CTOR.L O, CPT\n DTOR.L O\n DTOR.L O" + kCounts, "i32 101"},
        // The explicit constructor call of a local object.
        {".local O obj(12)\n CTOR.PREP.L O, CPT\n CALLM 0" + kCounts, "i32 100"},
        // Three objects of a local array.
        {".local O obj(12)[3]\n CTOR.ARRAY O, CPT, 3\n DTOR.ARRAY O, 3" + kCounts, "i32 303"},
        // A member set from outside and read back by a method.
        {".local O obj(12)\n CTOR.L O, CPT\n REF O\n MEMBER V, 1\n PUSHI32 42\n ASSIGN\n"
         " RES.RESERVE\n REF O\n METHOD LIT\n CALLM 0",
         "i32 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(show(eval_with_classes(kDecl + c[0])), c[1]);
    }
}

TEST_F(ObjectOps, AnArrayOfCountingObjectsResizedFrom3x4To2x6) {
    // (2,3) gets 23 before the resize and keeps it; (2,6) is a new element.
    const std::string body = kDecl + ".local T array\n"
                             " PUSHI32 3\n PUSHI32 4\n DYN.NEW.L T, 19, 2\n"
                             " VAL T\n PUSHI32 2\n PUSHI32 3\n DYN.IDX 0, 2\n MEMBER V, 1\n PUSHI32 23\n ASSIGN\n"
                             " VAL T\n PUSHI32 2\n PUSHI32 6\n DYN.RESIZE 2\n";
    struct Case {
        std::string tail;
        const char* result;
    };
    const Case cases[] = {
        {kCounts, "i32 1604"}, // 12 + 4 constructed, row 3 destroyed
        {" VAL T\n PUSHI32 2\n PUSHI32 3\n DYN.IDX 0, 2\n MEMBER V, 0", "i32 23"},
        {" VAL T\n PUSHI32 2\n PUSHI32 6\n DYN.IDX 0, 2\n MEMBER V, 0", "i32 0"},
        {" DYN.FREE.L T" + kCounts, "i32 1616"},
        {" VAL T\n PUSHI32 3\n PUSHI32 1\n DYN.IDX 0, 2", "error 2709"},
        {" DYN.FREE.L T\n VAL T\n PUSHI32 1\n PUSHI32 1\n DYN.IDX 0, 2", "error 4529"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(show(eval_with_classes(body + c.tail)), c.result);
    }
}

TEST_F(ObjectOps, DynamicArraysOfValues) {
    const std::string d = ".local T array\n.local S i32[3]\n";
    const OpCase cases[] = {
        {" PUSHI32 2\n PUSHI32 3\n DYN.NEW 5, 2\n PUSHI32 2\n PUSHI32 3\n DYN.IDX 1, 2\n PUSHI32 7\n ASSIGN\n"
         " PUSHI32 9",
         "i32 9", nullptr},
        {" PUSHI32 2\n DYN.NEW.L T, 5, 1\n VAL T\n PUSHI32 2\n DYN.IDX 1, 1\n PUSHI32 7\n ASSIGN\n"
         " VAL T\n PUSHI32 2\n DYN.IDX 0, 1",
         "i32 7", nullptr},
        {" PUSHI32 2\n DYN.NEW.L T, 5, 1\n VAL T\n PUSHI32 0\n DYN.IDX 0, 1", "error 2709", nullptr},
        {" PUSHI32 2\n DYN.NEW.L T, 5, 1\n VAL T\n PUSHI32 1\n PUSHI32 1\n DYN.IDX 0, 2", "error 2704", nullptr},
        {" PUSHI32 2\n PUSHI32 2\n DYN.NEW.L T, 5, 2\n VAL T\n PUSHI32 1\n DYN.IDX 0, 1", "error 2705", nullptr},
        {" PUSHI32 -1\n DYN.NEW.L T, 5, 1\n PUSHI32 0", "error 2709", nullptr},
        {" PUSHI32 2000000000\n PUSHI32 2000000000\n DYN.NEW.L T, 5, 2\n PUSHI32 0", "error 2604", nullptr},
        {" PUSHI32 2\n DYN.NEW.L T, 5, 1\n VAL T\n PUSHI32 -3\n DYN.RESIZE 1\n PUSHI32 0", "error 2709", nullptr},
        // A static array: subscripts and the errors of 202 and 203.
        {" REF S\n PUSHI32 2\n DYN.IDX 1, 1\n PUSHI32 5\n ASSIGN\n REF S\n PUSHI32 2\n DYN.IDX 0, 1", "i32 5",
         nullptr},
        {" REF S\n PUSHI32 1\n PUSHI32 1\n DYN.IDX 0, 2", "error 2704", nullptr},
        {" REF S\n PUSHI32 4\n DYN.IDX 0, 1", "error 2709", nullptr},
        {" PUSHI32 3\n PUSHI32 1\n DYN.IDX 0, 1", "error 2708", nullptr},
        {" REF S\n PUSHI32 2\n DYN.RESIZE 1\n PUSHI32 0", "error 6725", nullptr},
        // Freeing: a dynamic array, one that belongs to a local, a static object.
        {" PUSHI32 2\n DYN.NEW 5, 1\n DELETE\n PUSHI32 1", "i32 1", nullptr},
        {" PUSHI32 2\n DYN.NEW.L T, 5, 1\n VAL T\n DELETE\n PUSHI32 1", "error 4226", nullptr},
        {" PUSHI32 2\n DYN.NEW.L T, 5, 1\n DYN.FREE.L T\n VAL T\n DELETE\n PUSHI32 1", "error 4529", nullptr},
    };
    for (const OpCase& k : cases) {
        SCOPED_TRACE(k.body);
        EXPECT_EQ(show(eval(d + k.body)), k.test_mode);
    }
}

TEST_F(ObjectOps, WrongObjectsAndAccessErrors) {
    const std::string cases[][2] = {
        {" PUSHI32 0\n METHOD LIT\n PUSHI32 0", "error 4527"},
        {" PUSHI32 5\n METHOD LIT\n PUSHI32 0", "error 4220"},
        {" PUSHI32 5\n MEMBER V, 0", "error 4219"},
        {".local O obj(12)\n CTOR.PREP.L O, SANS\n PUSHI32 0", "error 4230"},
        {".local O obj(12)\n REF O\n DELETE\n PUSHI32 0", "error 4226"},
        {".local O obj(12)\n CTOR.L O, CPT\n REF O\n MEMBER SECRET, 0", "error 4210"},
        {".local O obj(12)\n CTOR.L O, CPT\n REF O\n METHOD V\n PUSHI32 0", "error 4213"},
        {".local O obj(12)\n CTOR.L O, CPT\n REF O\n MEMBER LIT, 0", "error 4212"},
        {".local O obj(12)\n REF O\n MEMBER V, 0", "error 6721"},
        {".local O dynobj\n REF O\n NEW CPT, 0\n ASSIGN\n VAL O\n DELETE\n VAL O\n DELETE\n PUSHI32 0",
         "error 4527"},
        {" THIS", "i32 0"},
        {" METHCTX 2", "error 4216"},
        {" CTOR.MEMBERS 0\n PUSHI32 0", "error 4216"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(show(eval_with_classes(kDecl + c[0])), c[1]);
    }
}

// HOTE holds CPT objects: M and M2, the array MA of two, and an integer K.
// Its constructor prepares M's constructor call and constructs MA's
// elements at once; EXPL prepares M2's; BAD names K as an object; RET and
// RET1 return through the method-context return.
const char* kHoteCode = R"(
.proc CONSTRUCTEUR.HOTE
.notfunc
.access 63
.byname HOTE class
.byname M nostore
.byname MA nostore
 CTOR.PREP.MEMBER HOTE, M
 CALLM 0
 CTOR.MEMBER MA, 0
 END
.end
.proc EXPL.HOTE
.notfunc
.access 63
.byname M2 nostore
 CTOR.MEMBER M2, 1
 CALLM 0
 END
.end
.proc BAD.HOTE
.notfunc
.access 63
.byname HOTE class
.byname K nostore
 CTOR.PREP.MEMBER HOTE, K
 END
.end
.proc RET.HOTE
.access 63
 PUSHI32 77
 METHCTX 0, 0
 END
.end
.proc RET1.HOTE
.access 63
 PUSHI32 77
 METHCTX 0, 1
 END
.end
)";

class MemberObjects : public ObjectOps {
protected:
    RunResult eval_with_hote(const std::string& body) {
        store.clear();
        CLASSE_vFin(true);
        EXPECT_TRUE(CLASSE_bInit());
        store.add(std::string(kClassCode) + kHoteCode + ".proc P\n" + body + "\n RETVAL\n END\n.end\n");
        prepare_classes();
        TypeDescriptor object, pair;
        object.type = type::Object;
        pair.type = type::Object | (1 << type::DimShift);
        pair.dims[0] = 2;
        const std::vector<std::uint8_t> bytes =
            description("HOTE", {{"M", object, kAll, false, "CPT"}, {"M2", object, kAll, false, "CPT"},
                                 {"MA", pair, kAll, false, "CPT"}, {"K", int32(), kAll, false}});
        CLASSE* hote = CLASSE_pLitDescription(bytes.data(), bytes.size(), true);
        EXPECT_TRUE(hote);
        if (!hote)
            return {};
        CLASSE_vOrganiseTout(nullptr);
        EXPECT_EQ(hote->instance_size, 4 + 4 * 12 + 4);
        for (const char* m : {"CONSTRUCTEUR.HOTE", "EXPL.HOTE", "BAD.HOTE", "RET.HOTE", "RET1.HOTE"})
            EXPECT_TRUE(CLASSE_bAjouteMethodeBloc(hote, store.find(m))) << m;
        return run("P");
    }
};

TEST_F(MemberObjects, MembersConstructedAndMethodsReturning) {
    const std::string decl = kDecl + ".byname HOTE class\n.byname EXPL nostore\n.byname BAD nostore\n"
                                     ".byname RET nostore\n.byname RET1 nostore\n.local H obj(56)\n"
                                     " CTOR.L H, HOTE\n";
    const std::string cases[][2] = {
        // M by its prepared constructor call, MA's two elements at once.
        {kCounts, "i32 300"},
        {" RES.NONE\n REF H\n METHOD EXPL\n CALLM 0" + kCounts, "i32 400"},
        {" RES.NONE\n REF H\n METHOD BAD\n CALLM 0\n PUSHI32 0", "error 4220"},
        {" RES.RESERVE\n REF H\n METHOD RET\n CALLM 0", "i32 77"},
        {" RES.NONE\n REF H\n METHOD RET1\n CALLM 0\n PUSHI32 5", "i32 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(show(eval_with_hote(decl + c[0])), c[1]);
    }
    // 4220 names the member that is no object.
    const RunResult bad = eval_with_hote(decl + " RES.NONE\n REF H\n METHOD BAD\n CALLM 0\n PUSHI32 0");
    EXPECT_NE(bad.error_text.find("(K)"), std::string::npos) << bad.error_text;
    // Outside a method.
    for (const char* body : {" METHCTX 0, 0", " CTOR.PREP.MEMBER CPT, V\n PUSHI32 0", " CTOR.MEMBER V, 0\n PUSHI32 0"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(show(eval_with_hote(kDecl + ".byname HOTE class\n" + body)), "error 4216");
    }
}

} // namespace
} // namespace qx::test

// Automation objects run in listings: objects created from a ProgID, their
// properties read and assigned, methods invoked with results and
// by-reference arguments, and the errors of wrong operands and failed calls.
#include "fake_automation.h"
#include "ops_test_kit.h"

#include "links/automation.h"

namespace qx::test {
namespace {

class AutomationOps : public OpsTest {
protected:
    void prepare() override { register_fake_automation(); }
};

const std::string kDecl = ".local A auto\n.local D dynauto\n.local N i32\n.local X r8\n";
const std::string kNew = " PUSHSTR \"QXTEST.COMPTEUR\"\n AUTO.NEW.L A\n";

struct Case {
    std::string body;
    const char* result;
    const char* detail; // a text the error must contain
};

TEST_F(AutomationOps, PropertiesMethodsAndErrors) {
    const Case cases[] = {
        // A property assigned and read back; a currency amount; a text.
        {kNew + " VAL A\n AUTO.PROP \"VALEUR\", 1\n PUSHI32 41\n AUTO.PUT\n VAL A\n AUTO.PROP \"VALEUR\", 0\n"
                " AUTO.REL.L A",
         "i32 41", nullptr},
        {kNew + " VAL A\n AUTO.PROP \"MONTANT\", 1\n PUSHR8 12.5\n AUTO.PUT\n VAL A\n AUTO.PROP \"MONTANT\", 0\n"
                " AUTO.REL.L A",
         "cur 12.5", nullptr},
        {kNew + " VAL A\n AUTO.PROP \"NOM\", 1\n PUSHSTR \"\\xC9t\\xE9\"\n AUTO.PUT\n VAL A\n AUTO.PROP \"NOM\", 0\n"
                " AUTO.REL.L A",
         "str \"\xC9t\xE9\"", nullptr},
        // A method with an argument and a result.
        {kNew + " RES.RESERVE\n VAL A\n AUTO.METHOD \"AJOUTE\"\n PUSHI32 5\n AUTO.INVOKE 2\n"
                " RES.RESERVE\n VAL A\n AUTO.METHOD \"AJOUTE\"\n PUSHI16 3\n AUTO.INVOKE 2\n ADD\n AUTO.REL.L A",
         "i32 13", nullptr},
        // A text argument, converted by the server.
        {kNew + " RES.RESERVE\n VAL A\n AUTO.METHOD \"AJOUTE\"\n PUSHSTR \"4\"\n AUTO.INVOKE 2\n AUTO.REL.L A",
         "i32 4", nullptr},
        // By-reference arguments written back.
        {kNew + " REF N\n PUSHI32 21\n ASSIGN\n RES.NONE\n VAL A\n AUTO.METHOD \"DOUBLE\"\n REF N\n AUTO.INVOKE 2\n"
                " AUTO.REL.L A\n VAL N",
         "i32 42", nullptr},
        {kNew + " REF X\n PUSHR8 1.25\n ASSIGN\n RES.NONE\n VAL A\n AUTO.METHOD \"DOUBLE\"\n REF X\n AUTO.INVOKE 2\n"
                " AUTO.REL.L A\n VAL X",
         "r8 2.5", nullptr},
        // A temporary object is released once used; so is an object a
        // property answers.
        {" PUSHSTR \"qxtest.compteur\"\n AUTO.NEW\n AUTO.PROP \"VALEUR\", 0", "i32 0", nullptr},
        {kNew + " VAL A\n AUTO.PROP \"ENFANT\", 0\n AUTO.PROP \"VALEUR\", 0\n AUTO.REL.L A", "i32 0", nullptr},
        // A dynamic Automation variable takes an object, then is released.
        {" REF D\n PUSHSTR \"QXTEST.COMPTEUR\"\n AUTO.NEW\n AUTO.PUT\n VAL D\n AUTO.PROP \"VALEUR\", 1\n PUSHI32 7\n"
         " AUTO.PUT\n VAL D\n AUTO.PROP \"VALEUR\", 0\n VAL D\n AUTO.REL",
         "i32 7", nullptr},
        // A held object given to a dynamic variable: each keeps its own
        // reference, so releasing the variable leaves the local working.
        {kNew + " REF D\n VAL A\n AUTO.PUT\n REF D\n DELETE\n VAL A\n AUTO.PROP \"VALEUR\", 0\n AUTO.REL.L A",
         "i32 0", nullptr},
        {" REF D\n DELETE\n PUSHI32 1", "i32 1", nullptr},
        // Errors.
        {kNew + " RES.RESERVE\n VAL A\n AUTO.METHOD \"VIDE\"\n AUTO.INVOKE 1", "error 4550", nullptr},
        {kNew + " RES.NONE\n VAL A\n AUTO.METHOD \"ECHOUE\"\n AUTO.INVOKE 1\n PUSHI32 0", "error 4547", "ECHOUE: refus\xE9"},
        {kNew + " VAL A\n AUTO.PROP \"INCONNU\", 0", "error 4547", "INCONNU: unknown name"},
        {kNew + " VAL A\n AUTO.PROP \"ENFANT\", 1\n PUSHI32 1\n AUTO.PUT\n PUSHI32 0", "error 4547", "ENFANT"},
        {kNew + " RES.NONE\n VAL A\n AUTO.METHOD \"DOUBLE\"\n PUSHI32 2\n AUTO.INVOKE 2\n PUSHI32 0", "error 4547",
         "DOUBLE: type mismatch"},
        {kNew + " VAL A\n AUTO.REL.L A\n AUTO.PROP \"VALEUR\", 0", "error 4547", "no Automation object"},
        {" PUSHSTR \"PAS.LA\"\n AUTO.NEW", "error 4547", "PAS.LA: unknown class"},
        {" PUSHI32 3\n AUTO.NEW", "error 4510", nullptr},
        {" PUSHI32 3\n AUTO.METHOD \"X\"", "error 4220", nullptr},
        {" PUSHI32 3\n AUTO.PROP \"X\", 0", "error 4219", nullptr},
        {" REF N\n PUSHI32 1\n AUTO.PUT\n PUSHI32 0", "error 4559", nullptr},
        {" REF D\n PUSHI32 1\n AUTO.PUT\n PUSHI32 0", "error 4551", nullptr},
        {" PUSHI32 0\n AUTO.REL\n PUSHI32 0", "error 4226", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.body);
        const RunResult r = eval(kDecl + k.body);
        EXPECT_EQ(show(r), k.result);
        if (k.detail) {
            EXPECT_NE(r.error_text.find(k.detail), std::string::npos) << r.error_text;
        }
        if (!r.error_id) {
            // Nothing is left behind by a run that released its objects.
            EXPECT_EQ(fake_automation_objects(), 0u);
            EXPECT_EQ(OLE_nNbDrivers(), 0u);
        }
    }
}

} // namespace
} // namespace qx::test

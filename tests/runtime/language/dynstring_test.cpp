// Dynamic strings: limits, temporaries taken over and reused, comparisons and
// the collation, slices, and a heap that ends where it started.
#include "kit.h"

#include "layer/arena.h"
#include "layer/bytes.h"
#include "win/process.h"

#include <cstring>
#include <vector>

namespace qx::test {
namespace {

// Covers the life of dynamic strings: making them, appending, joining, slicing, comparing, and
// giving their blocks back. A string is a char pointer with its header just before the text, and a
// variable is a 4-byte slot that refers to one. Much of the behaviour hangs on the temporary mark:
// a temporary passed to an assignment, append or join may be taken over, reused or freed, while a
// string without the mark stays with its owner. Tests compare the count of live strings with its
// starting value to catch leaks. The StringHeap tests run without the fixture, so they create and
// destroy the heap themselves.
class DynString : public ContextTest {
protected:
    // The caller must free the result, unless it is a temporary handed to a call that consumes it.
    char* make(const char* s, bool temporary = false) {
        return VAL_pChaineAlloue(ctx, s, static_cast<std::uint32_t>(std::strlen(s)), temporary);
    }
    // Takes the stored length rather than stopping at a zero byte, and gives an empty text for
    // null, which is how an empty string is represented.
    static std::string str(const char* s) { return s ? std::string(s, VAL_nChaineLongueur(s)) : std::string(); }

};

TEST_F(DynString, LengthZeroIsTheNullString) {
    // Null is a proper result here. To tell it from a refused allocation, look at ctx->error.
    EXPECT_EQ(VAL_pChaineAlloue(ctx, "x", 0, true), nullptr);
    EXPECT_EQ(ctx->error, nullptr) << "no error for the empty string";
}

TEST_F(DynString, LimitIs65500Bytes) {
    std::string big(65500, 'q');
    char* s = VAL_pChaineAlloue(ctx, big.data(), 65500, false);
    ASSERT_TRUE(s);
    EXPECT_EQ(VAL_nChaineLongueur(s), 65500);
    EXPECT_EQ(s[65500], 0);
    // Reading 65501 bytes would still be within big, whose text is followed by a terminating zero;
    // only the limit refuses the call.
    EXPECT_EQ(VAL_pChaineAlloue(ctx, big.data(), 65501, false), nullptr);
    ASSERT_TRUE(ctx->error);
    EXPECT_EQ(ctx->error->message_id, 4486u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cha\356ne trop longue");
    VAL_vChaineLibere(s);
}

TEST_F(DynString, GrowthByAppendStopsAtTheLimit) {
    std::uint8_t var[4] = {};
    std::string chunk(1000, 'a');
    for (int i = 0; i < 65; ++i) {
        // No piece is freed here because the append consumes temporaries. The count at the end of
        // the test would show any that were left.
        char* piece = VAL_pChaineAlloue(ctx, chunk.data(), 1000, true);
        VAL_vChaineAjoute(ctx, var, piece);
    }
    char* s = VAL_pChaineDeSlot(var);
    EXPECT_EQ(VAL_nChaineLongueur(s), 65000);
    EXPECT_EQ(VAL_nChaineCapacite(s), 65500) << "doubling is capped at the limit";
    // The variable holds 65000 of 65500 bytes, so this piece fills it exactly.
    char* five = VAL_pChaineAlloue(ctx, chunk.data(), 500, true);
    VAL_vChaineAjoute(ctx, var, five);
    EXPECT_EQ(VAL_nChaineLongueur(VAL_pChaineDeSlot(var)), 65500);
    char* one = make("b", true);
    VAL_vChaineAjoute(ctx, var, one);
    EXPECT_EQ(ctx->error->message_id, 4486u);
    EXPECT_EQ(VAL_nChaineLongueur(VAL_pChaineDeSlot(var)), 65500) << "the variable is unchanged";
    // A refused append does not consume its temporary, so it is still ours to free.
    VAL_vChaineLibere(one);
    VAL_vChaineLibere(VAL_pChaineDeSlot(var));
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DynString, JoinReusesTemporaries) {
    // Neither temporary: a new temporary.
    char* a = make("ab");
    char* b = make("cd");
    // Neither operand is marked temporary, so both outlive the join and serve again in the cases
    // below.
    char* r = VAL_pChaineJoint(ctx, a, b);
    EXPECT_NE(r, a);
    EXPECT_NE(r, b);
    EXPECT_TRUE(VAL_bChaineTemporaire(r));
    EXPECT_EQ(str(r), "abcd");
    VAL_vChaineLibere(r);
    // b temporary but too small: a new temporary of both, b freed.
    std::size_t live = VAL_nNbChainesVivantes();
    char* tb = make("cd", true);
    r = VAL_pChaineJoint(ctx, a, tb);
    EXPECT_EQ(str(r), "abcd");
    EXPECT_EQ(VAL_nNbChainesVivantes(), live + 1);
    EXPECT_EQ(VAL_nChaineCapacite(r), 4);
    VAL_vChaineLibere(r);
    // b temporary with room: the result is b, a put in front.
    std::uint8_t room[4] = {};
    // A length of 0 here means the whole text up to its zero byte, unlike in
    // VAL_bChaineAjouteEnPlace, where 0 appends nothing.
    VAL_vChaineAffecteTexte(ctx, room, "wxyzwxyz", 0);
    tb = VAL_pChaineDeSlot(room);
    // Cutting the length to 2 keeps the block, so "wx" has room for the 2 bytes put in front of
    // it. Marking it temporary afterwards is what allows the join to take it.
    VAL_vChaineSetLongueur(ctx, room, 2);
    VAL_vChaineSetTemporaire(tb, true);
    live = VAL_nNbChainesVivantes();
    r = VAL_pChaineJoint(ctx, a, tb);
    EXPECT_EQ(r, tb);
    EXPECT_EQ(str(r), "abwx");
    EXPECT_EQ(VAL_nNbChainesVivantes(), live);
    VAL_vChaineLibere(r);
    // a temporary with room: the result is a, a temporary b is freed.
    std::uint8_t var[4] = {};
    VAL_vChaineAffecteTexte(ctx, var, "abcdefgh", 0);
    char* roomy = VAL_pChaineDeSlot(var);
    VAL_vChaineSetLongueur(ctx, var, 2);
    VAL_vChaineSetTemporaire(roomy, true);
    // Taken before "xy" is made within the call below, so an equal count afterwards means that the
    // join freed it.
    const std::size_t before = VAL_nNbChainesVivantes();
    r = VAL_pChaineJoint(ctx, roomy, make("xy", true));
    EXPECT_EQ(r, roomy);
    EXPECT_EQ(str(r), "abxy");
    EXPECT_EQ(VAL_nNbChainesVivantes(), before);
    VAL_vChaineLibere(r);
    // An empty operand answers the other one itself.
    EXPECT_EQ(VAL_pChaineJoint(ctx, nullptr, b), b);
    EXPECT_EQ(VAL_pChaineJoint(ctx, a, nullptr), a);
    VAL_vChaineLibere(a);
    VAL_vChaineLibere(b);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DynString, JoinBeyondTheLimitRaisesDuringAnAddition) {
    std::string big(40000, 'z');
    // Each operand is within the limit; only their sum of 70000 is beyond it.
    char* a = VAL_pChaineAlloue(ctx, big.data(), 40000, false);
    char* b = VAL_pChaineAlloue(ctx, big.data(), 30000, false);
    EXPECT_EQ(VAL_pChaineJoint(ctx, a, b), nullptr);
    EXPECT_EQ(ctx->error->message_id, 4486u);
    EXPECT_EQ(ctx->error->during, "une addition");
    VAL_vChaineLibere(a);
    VAL_vChaineLibere(b);
}

TEST_F(DynString, AssignTakesOverATemporary) {
    std::uint8_t var[4] = {};
    char* t = make("temp", true);
    VAL_vChaineAffecte(ctx, var, t);
    // The variable becomes the owner and the temporary mark is cleared, so t must not be freed
    // separately.
    EXPECT_EQ(VAL_pChaineDeSlot(var), t) << "no copy";
    EXPECT_FALSE(VAL_bChaineTemporaire(t));
    char* owned = make("kept");
    // Replacing the value frees the old string, so t is no longer valid after this line.
    VAL_vChaineAffecte(ctx, var, owned);
    EXPECT_NE(VAL_pChaineDeSlot(var), owned) << "a variable's string is copied";
    EXPECT_EQ(str(VAL_pChaineDeSlot(var)), "kept");
    VAL_vChaineAffecte(ctx, var, nullptr);
    EXPECT_EQ(VAL_pChaineDeSlot(var), nullptr);
    VAL_vChaineLibere(owned);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DynString, AppendingAVariableToItselfDoublesIt) {
    std::uint8_t var[4] = {};
    VAL_vChaineAffecteTexte(ctx, var, "abc", 0);
    // Source and destination are the same block. If growing moves it, the text to append must be
    // read from its new place, not through the old pointer.
    VAL_vChaineAjoute(ctx, var, VAL_pChaineDeSlot(var));
    EXPECT_EQ(str(VAL_pChaineDeSlot(var)), "abcabc");
    VAL_vChaineLibere(VAL_pChaineDeSlot(var));
}

TEST_F(DynString, AppendInPlaceGrowsByDoubling) {
    std::uint8_t var[4] = {};
    // An empty variable takes a new string of the text; an empty text changes nothing.
    EXPECT_TRUE(VAL_bChaineAjouteEnPlace(var, "ab", 0));
    EXPECT_EQ(VAL_pChaineDeSlot(var), nullptr);
    ASSERT_TRUE(VAL_bChaineAjouteEnPlace(var, "ab", 2));
    EXPECT_EQ(str(VAL_pChaineDeSlot(var)), "ab");
    EXPECT_FALSE(VAL_bChaineTemporaire(VAL_pChaineDeSlot(var)));
    // An empty text (an empty constant is no pointer) appended to a string.
    EXPECT_TRUE(VAL_bChaineAjouteEnPlace(var, nullptr, 0));
    EXPECT_EQ(str(VAL_pChaineDeSlot(var)), "ab");
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start + 1);
    std::string want = "ab";
    // A full string grows to twice its capacity, or to the needed length if that is more. From
    // "ab" with capacity 2: "c" needs 3 and gets 4, "d" fits, "efghi" needs 9 where doubling gives
    // 8 and so gets 9, "j" needs 10 and gets 18, and the last 8 bytes fill those 18 exactly.
    struct Step {
        const char* text;
        std::uint16_t capacity; // after the append
    } steps[] = {{"c", 4}, {"d", 4}, {"efghi", 9}, {"j", 18}, {"klmnopqr", 18}};
    for (const Step& k : steps) {
        char* before = VAL_pChaineDeSlot(var);
        // Worked out before the append, as a string that has to grow may leave its block. With
        // enough room the pointer must stay the same; without it, nothing is asked of the address.
        const bool room = want.size() + std::strlen(k.text) <= VAL_nChaineCapacite(before);
        ASSERT_TRUE(VAL_bChaineAjouteEnPlace(var, k.text, static_cast<std::uint32_t>(std::strlen(k.text))));
        want += k.text;
        char* s = VAL_pChaineDeSlot(var);
        EXPECT_EQ(str(s), want);
        EXPECT_EQ(s[want.size()], 0);
        EXPECT_EQ(VAL_nChaineCapacite(s), k.capacity) << k.text;
        if (room) {
            EXPECT_EQ(s, before) << "appended where it was: " << k.text;
        }
    }
    // The variable's own text, moved with its block as it grows.
    ASSERT_TRUE(VAL_bChaineAjouteEnPlace(var, VAL_pChaineDeSlot(var), VAL_nChaineLongueur(VAL_pChaineDeSlot(var))));
    EXPECT_EQ(str(VAL_pChaineDeSlot(var)), want + want);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start + 1) << "one string all along";
    VAL_vChaineLibere(VAL_pChaineDeSlot(var));
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

TEST_F(DynString, AppendInPlaceRefusesWithoutChangingAnything) {
    std::string big(65000, 'q');
    std::uint8_t var[4] = {};
    VAL_vChaineAffecteTexte(ctx, var, big.data(), 65000);
    char* s = VAL_pChaineDeSlot(var);
    EXPECT_TRUE(VAL_bChaineAjouteEnPlace(var, big.data(), 500)) << "exactly the limit";
    s = VAL_pChaineDeSlot(var);
    EXPECT_FALSE(VAL_bChaineAjouteEnPlace(var, "x", 1)) << "past the limit";
    EXPECT_EQ(VAL_pChaineDeSlot(var), s);
    EXPECT_EQ(VAL_nChaineLongueur(s), 65500);
    VAL_vChaineLibere(s);
    // Nothing too long is made for an empty variable either.
    std::uint8_t empty[4] = {};
    // big holds only 65000 bytes, so the length must be refused before any text is read.
    EXPECT_FALSE(VAL_bChaineAjouteEnPlace(empty, big.data(), 65501));
    EXPECT_EQ(VAL_pChaineDeSlot(empty), nullptr);
    // A temporary and the kind with a block of its own are left to the caller.
    char* t = make("tmp", true);
    // This only stores the pointer and does not free what the slot held. It has to be so, because
    // var still refers to the string freed above.
    VAL_vChaineVersSlot(var, t);
    EXPECT_FALSE(VAL_bChaineAjouteEnPlace(var, "x", 1));
    EXPECT_EQ(str(t), "tmp");
    VAL_vChaineLibere(t);
    char* g = VAL_pAlloueChaineDyn("old", 3, false);
    VAL_vChaineVersSlot(var, g);
    EXPECT_FALSE(VAL_bChaineAjouteEnPlace(var, "x", 1));
    EXPECT_EQ(VAL_pChaineDeSlot(var), g);
    EXPECT_EQ(str(g), "old");
    // This kind has its own release function and does not enter the count of heap strings.
    VAL_vLibereChaineDyn(g);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
    EXPECT_EQ(ctx->error, nullptr) << "the helper raises nothing";
}

// Freed small strings' blocks are kept by the heap for the next strings of
// their size; the arena counts them as free, so its counts stay exact. A
// checked arena keeps none (each block is then the arena's own to check).
TEST_F(DynString, FreedBlocksServeTheNextStringsOfTheirSize) {
    // Later checks compare with this snapshot rather than with zero, because the arena may already
    // hold other blocks.
    const win::arena::Stats start = win::arena::stats();
    char* a = make("hello", true);
    char* big = VAL_pChaineAlloue(ctx, std::string(200, 'b').data(), 200, false);
    EXPECT_EQ(win::arena::stats().live_blocks, start.live_blocks + 2);
    VAL_vChaineLibere(a);
    VAL_vChaineLibere(big);
    EXPECT_EQ(win::arena::stats().live_blocks, start.live_blocks);
    EXPECT_EQ(win::arena::stats().live_bytes, start.live_bytes);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
    // A string of a's size gets a's block, made as asked: zeros where no text
    // is given, never the text that was there.
    char* zeros = VAL_pChaineAlloue(ctx, nullptr, 4, false);
    // 195 bytes are asked for where 200 were freed. Spare blocks are matched by their rounded
    // size, so a slightly shorter string can still take one.
    char* other = make(std::string(195, 'o').c_str());
#ifndef QX_ARENA_CHECKED
    EXPECT_EQ(zeros, a) << "the spare block of its size";
    EXPECT_EQ(other, big);
#endif
    // Four bytes and their terminator, all zero although the block last held "hello".
    EXPECT_EQ(std::string(zeros, 5), std::string(5, '\0'));
    // The header is made anew as well: the capacity is the 4 asked for, not the 5 of the earlier
    // string, and the temporary mark of that string is gone.
    EXPECT_EQ(VAL_nChaineCapacite(zeros), 4);
    EXPECT_FALSE(VAL_bChaineTemporaire(zeros));
    EXPECT_EQ(str(other), std::string(195, 'o'));
    // Growing and joining keep working in a reused block.
    std::uint8_t var[4] = {};
    VAL_vChaineVersSlot(var, zeros);
    // 36 bytes do not fit the capacity of 4, so the reused block has to be outgrown properly.
    VAL_vChaineAffecteTexte(ctx, var, "0123456789abcdefghijklmnopqrstuvwxyz", 0);
    char* joined = VAL_pChaineJoint(ctx, VAL_pChaineDeSlot(var), other);
    EXPECT_EQ(str(joined), "0123456789abcdefghijklmnopqrstuvwxyz" + std::string(195, 'o'));
    // The three are the variable's string, other and joined; neither operand was temporary, so the
    // join freed none.
    EXPECT_EQ(win::arena::stats().live_blocks, start.live_blocks + 3);
    for (char* s : {VAL_pChaineDeSlot(var), other, joined})
        VAL_vChaineLibere(s);
    EXPECT_EQ(win::arena::stats().live_blocks, start.live_blocks);
    EXPECT_EQ(win::arena::stats().live_bytes, start.live_bytes);
    EXPECT_EQ(VAL_nNbChainesVivantes(), strings_at_start);
}

// A kept block stays among the heap's blocks: a string beside kept ones
// that grows and moves, a kept block taken again between them, and shut-down
// still give every block back exactly once.
TEST(StringHeap, KeptBlocksAmongTheLiveOnes) {
    const win::arena::Stats start = win::arena::stats();
    VAL_bCreeTasChaines();
    std::vector<char*> made;
    for (int i = 0; i < 6; ++i)
        made.push_back(VAL_pChaineAlloue(nullptr, "abcdefgh", 8, false));
    // Every other one kept: the live ones' neighbours in the list are kept
    // blocks.
    for (int i = 0; i < 6; i += 2)
        VAL_vChaineLibere(made[i]);
    EXPECT_EQ(VAL_nNbChainesVivantes(), 3u);
    std::uint8_t var[4] = {};
    VAL_vChaineVersSlot(var, made[3]);
    // Growing from 8 to 3000 bytes makes the string move while its neighbours are kept blocks, so
    // their links have to follow it. made[3] may be stale from here on, hence the fresh read from
    // the slot.
    VAL_vChaineAffecteTexte(nullptr, var, std::string(3000, 'g').c_str(), 3000);
    char* grown = VAL_pChaineDeSlot(var);
    EXPECT_EQ(std::string(grown, VAL_nChaineLongueur(grown)), std::string(3000, 'g'));
    char* again = VAL_pChaineAlloue(nullptr, "12345678", 8, true);
#ifndef QX_ARENA_CHECKED
    EXPECT_TRUE(again == made[0] || again == made[2] || again == made[4]) << "a kept block";
#endif
    EXPECT_EQ(std::string(again, VAL_nChaineLongueur(again)), "12345678");
    EXPECT_TRUE(VAL_bChaineTemporaire(again));
    // made[1], the grown string, made[5] and the new one. Kept blocks do not count as live.
    EXPECT_EQ(VAL_nNbChainesVivantes(), 4u);
    VAL_vChaineLibere(made[1]);
    EXPECT_EQ(VAL_nNbChainesVivantes(), 3u);
    // Left alive: the grown string, made[5] and `again`.
    VAL_vDetruitTasChaines();
    const win::arena::Stats end = win::arena::stats();
    EXPECT_EQ(end.live_blocks, start.live_blocks);
    EXPECT_EQ(end.live_bytes, start.live_bytes);
    EXPECT_EQ(end.aside_blocks, start.aside_blocks);
    EXPECT_EQ(VAL_nNbChainesVivantes(), 0u);
}

// A string freed twice ends the process, a kept block or not.
TEST(StringHeap, FreeingAStringTwiceIsFatal) {
#ifdef QX_ARENA_CHECKED
    // The fatal exit happens in the child process of the death test, so the heap created in there
    // needs no shut-down here.
    EXPECT_DEATH(
        {
            VAL_bCreeTasChaines();
            char* s = VAL_pChaineAlloue(nullptr, "twice", 5, true);
            VAL_vChaineLibere(s);
            VAL_vChaineLibere(s);
        },
        "");
#else
    VAL_bCreeTasChaines();
    // Turns the end of the process into a ProcessExit exception, so that the test can look at the
    // exit code and text and then carry on.
    win::catch_exits();
    char* s = VAL_pChaineAlloue(nullptr, "twice", 5, true);
    VAL_vChaineLibere(s);
    try {
        VAL_vChaineLibere(s);
        ADD_FAILURE() << "a second free was accepted";
    } catch (const win::ProcessExit& e) {
        EXPECT_EQ(e.code, 3u);
        EXPECT_NE(e.text.find("freed twice"), std::string::npos) << e.text;
    }
    // The hook is removed before anything else runs, so that a later fatal exit is not turned into
    // an exception.
    win::set_exit_hook({});
    VAL_vDetruitTasChaines();
#endif
}

// Shut-down gives the arena back every block, the kept ones included; the
// heap keeps a bounded number of them.
TEST(StringHeap, ShutDownFreesTheKeptBlocks) {
    const win::arena::Stats start = win::arena::stats();
    VAL_bCreeTasChaines();
    std::vector<char*> made;
    // Lengths run from 1 to 10 and every second string is temporary, so the bound on kept blocks
    // is tried over mixed strings.
    for (int i = 0; i < 200; ++i)
        made.push_back(VAL_pChaineAlloue(nullptr, "abcdefghij", 1 + i % 10, i % 2 == 0));
    char* leaked = VAL_pChaineAlloue(nullptr, "left", 4, false);
    for (char* s : made)
        VAL_vChaineLibere(s);
    const win::arena::Stats freed = win::arena::stats();
    EXPECT_EQ(freed.live_blocks, start.live_blocks + 1) << "only the string left alive";
#ifdef QX_ARENA_CHECKED
    EXPECT_EQ(freed.aside_blocks, start.aside_blocks);
#else
    // Some blocks were kept but fewer than the 200 freed, so the heap handed the rest back to the
    // arena at once.
    EXPECT_GT(freed.aside_blocks, start.aside_blocks);
    EXPECT_LT(freed.aside_blocks, start.aside_blocks + 200) << "a bounded number kept";
#endif
    VAL_vDetruitTasChaines();
    const win::arena::Stats end = win::arena::stats();
    EXPECT_EQ(end.live_blocks, start.live_blocks);
    EXPECT_EQ(end.live_bytes, start.live_bytes);
    EXPECT_EQ(end.aside_blocks, start.aside_blocks);
    // The arena block starts 14 bytes before the text. After shut-down the pointer serves as an
    // address to look up and is not read through.
    EXPECT_FALSE(win::arena::is_block(leaked - 14)) << "the string left was freed too";
    for (char* s : made)
        EXPECT_FALSE(win::arena::is_block(s - 14));
    EXPECT_EQ(VAL_nNbChainesVivantes(), 0u);
}

TEST_F(DynString, GrownBytesAreZero) {
    std::uint8_t var[4] = {};
    VAL_vChaineAffecteTexte(ctx, var, "secret", 0);
    // Shortening to 1 and growing back to 6 returns to the length of "secret", so the five bytes
    // after the s must have been cleared on the way.
    VAL_vChaineSetLongueur(ctx, var, 1);
    VAL_vChaineSetLongueur(ctx, var, 6);
    char* s = VAL_pChaineDeSlot(var);
    // The length is given for the expected text too, as a literal alone would end at its first
    // zero byte.
    EXPECT_EQ(std::string(s, 6), std::string("s\0\0\0\0\0", 6)) << "no earlier text shows through";
    VAL_vChaineLibere(s);
}

TEST_F(DynString, Slices) {
    char* s = make("abcd");
    struct Case {
        // Positions start at 1 and both ends are included. An end past the text stops at its last
        // byte, and a start of 0 counts as 1. A start after the end, or beyond the text, gives an
        // empty string.
        int from, to;
        const char* want;
    } cases[] = {{2, 3, "bc"}, {3, 99, "cd"}, {0, 2, "ab"}, {3, 2, ""}, {5, 9, ""}, {1, 0, ""}};
    for (const auto& c : cases) {
        char* r = VAL_pChaineTranche(ctx, s, c.from, c.to);
        EXPECT_EQ(str(r), c.want) << c.from << ".." << c.to;
        VAL_vChaineLibere(r);
    }
    VAL_vChaineLibere(s);
}

TEST_F(DynString, Comparisons) {
    char* ab = make("ab");
    char* abc = make("abc");
    EXPECT_EQ(VAL_nChaineCompareExacte(ab, abc), -1);
    EXPECT_EQ(VAL_nChaineCompareExacte(abc, ab), 1);
    EXPECT_EQ(VAL_nChaineCompareExacte(ab, ab), 0);
    EXPECT_EQ(VAL_nChaineCompareExacte(nullptr, nullptr), 0);
    // 0xE9 is 233 against 101 for 'e'. As signed bytes it would be -23 and sort first.
    char* hi = make("\xE9");
    char* lo = make("e");
    EXPECT_GT(VAL_nChaineCompareExacte(hi, lo), 0) << "bytes compare unsigned";
    // The loose comparison ignores outer blanks, case and accents, so a string of blanks also
    // equals null below. A real prefix still sorts first.
    char* padded = make("  abc ");
    char* caps = make("ABC");
    EXPECT_EQ(VAL_nChaineCompareSouple(padded, caps), 0);
    char* acute = make("\xE9t\xE9");
    char* plain = make("ETE");
    EXPECT_EQ(VAL_nChaineCompareSouple(acute, plain), 0);
    char* blanks = make("   ");
    EXPECT_EQ(VAL_nChaineCompareSouple(blanks, nullptr), 0);
    EXPECT_LT(VAL_nChaineCompareSouple(ab, abc), 0);
    for (char* s : {ab, abc, hi, lo, padded, caps, acute, plain, blanks})
        VAL_vChaineLibere(s);
}

TEST(Collation, FoldsLettersAndAccentsOnly) {
    // Folding gives one byte for one byte, so 0xC6 becomes a single 'A'. 0xD7 and 0xF7, the
    // Latin-1 signs for multiplication and division, lie among the accented letters and must stay
    // as they are, so the range cannot be folded as a whole.
    struct Case {
        unsigned char in, out;
    } cases[] = {{'a', 'A'},  {'z', 'Z'},  {0xE0, 'A'}, {0xC6, 'A'}, {0xE7, 'C'}, {0xCB, 'E'}, {0xEF, 'I'},
                 {0xF0, 'D'}, {0xF1, 'N'}, {0xF8, 'O'}, {0xD6, 'O'}, {0xFC, 'U'}, {0xFD, 'Y'}, {0xFF, 'Y'},
                 {0xD7, 0xD7}, {0xF7, 0xF7}, {0xDE, 0xDE}, {0xDF, 0xDF}, {0x9F, 0x9F}, {'1', '1'}};
    for (const auto& c : cases)
        EXPECT_EQ(VAL_cCollation(c.in), c.out) << int(c.in);
}

TEST_F(DynString, OlderKindKeepsItsBlock) {
    std::uint8_t var[4] = {};
    char* g = VAL_pAlloueChaineDyn("abc", 3, false);
    ASSERT_TRUE(g);
    EXPECT_TRUE(VAL_bChaineGlobale(g));
    VAL_vChaineVersSlot(var, g);
    // Counted once g exists, so the equal count at the end shows that no step on this variable
    // made or freed a heap string.
    const std::size_t heap = VAL_nNbChainesVivantes();
    VAL_vChaineAffecteTexte(ctx, var, "xy", 0);
    EXPECT_EQ(VAL_pChaineDeSlot(var), g) << "assigned in place";
    EXPECT_EQ(str(g), "xy");
    // A heap string assigned null leaves a null slot, but this kind keeps its block with length 0.
    // Code that tests only the pointer would not see it as empty.
    VAL_vChaineAffecteTexte(ctx, var, nullptr, 0);
    EXPECT_EQ(VAL_pChaineDeSlot(var), g) << "emptied, the block stays";
    EXPECT_EQ(VAL_nChaineLongueur(g), 0);
    EXPECT_TRUE(VAL_bTailleChaineDyn(var, 70));
    // Read from the slot again, since a change of size may move the block.
    EXPECT_EQ(VAL_nChaineLongueur(VAL_pChaineDeSlot(var)), 70);
    EXPECT_FALSE(VAL_bTailleChaineDyn(var, 65501));
    EXPECT_EQ(VAL_nNbChainesVivantes(), heap) << "not a heap string";
    VAL_vLibereChaineDyn(VAL_pChaineDeSlot(var));
}

TEST_F(DynString, HeaderBytesBeforeTheText) {
    char* s = make("hello", true);
    // Six header bytes precede the text: the kind in the low bit of byte 0, a 16-bit size in bytes
    // 1 and 2, the temporary mark in byte 3 and the length in bytes 4 and 5. The size starts at an
    // odd offset, which is why it is read with get_u16 and not through a wider pointer.
    const auto* h = reinterpret_cast<const std::uint8_t*>(s) - 6;
    EXPECT_EQ(h[0] & 1, 0) << "heap kind";
    // 5 + 4 = 9. At the limit this is 65500 + 4 = 65504, which still fits 16 bits.
    EXPECT_EQ(bytes::get_u16(h, 1), 9) << "length + 4";
    EXPECT_EQ(h[3], 1) << "temporary";
    EXPECT_EQ(bytes::get_u16(h, 4), 5);
    EXPECT_EQ(s[5], 0);
    VAL_vChaineLibere(s);
}

} // namespace
} // namespace qx::test

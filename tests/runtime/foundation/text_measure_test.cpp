/*
 * Checks that the width measured for a message text grows with its characters, while the height
 * stays that of one line.
 */
#include "foundation/text_measure.h"

#include <gtest/gtest.h>

namespace {

TEST(TextMeasure, MessageTextsGrowWithTheirCharactersOnOneLine) {
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, w3 = 0, h3 = 0;
    ASSERT_TRUE(qx::GDI_bMesureTexteMessage("Fichier", &w1, &h1));
    ASSERT_TRUE(qx::GDI_bMesureTexteMessage("Fichier introuvable", &w2, &h2));
    ASSERT_TRUE(qx::GDI_bMesureTexteMessage("Fichier\nintrouvable", &w3, &h3));
    EXPECT_GT(w1, 0);
    EXPECT_GT(h1, 0);
    EXPECT_GT(w2, w1);
    EXPECT_EQ(h2, h1);
    EXPECT_EQ(h3, h1) << "one line whatever the line feeds";
    // Starting from -1 shows that an empty text succeeds and has its width written as 0.
    int w0 = -1, h0 = -1;
    ASSERT_TRUE(qx::GDI_bMesureTexteMessage("", &w0, &h0));
    EXPECT_EQ(w0, 0);
}

} // namespace

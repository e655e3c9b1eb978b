// Animation timers of images: started with an id of the registry, stopped
// with the id given back, and a timer that cannot start reported once.
#include "support/host.h"

#include "drawing/image_animation.h"
#include "drawing/images.h"
#include "image_files.h"
#include "windows/event_hooks.h"

#include <gtest/gtest.h>

namespace {

using namespace image_files;
namespace d = qx::imagedesc;

// Builds a descriptor that is ready to animate but has no timer yet.
class ImageAnimation : public ReaderTest {
protected:
    qx::IMAGEDESC animated() {
        qx::IMAGEDESC image{};
        bytes::put_u16(image.b, d::Animation, d::Anime | 1);
        bytes::put_i16(image.b, d::Delai, 80);
        // Two rows of three cells make 6, so the current cell, 4, is a valid one. The values are
        // not defaults, which lets the tests see what a stop resets and what it keeps.
        bytes::put_u16(image.b, d::Lignes, 2);
        bytes::put_u16(image.b, d::Colonnes, 3);
        bytes::put_i16(image.b, d::Indice, 4);
        bytes::put_u32(image.b, d::Transparente, 0x00FF00FF);
        return image;
    }
};

TEST_F(ImageAnimation, StartAndStop) {
    qx::IDREGISTRE* ids = qx::EVT_pGetRegistreIds();
    ASSERT_NE(ids, nullptr);
    // The first free id is noted before the start. The timer must take this one, and it must be
    // the first free again after the stop.
    const std::uint32_t first = qx::EVT_nPremierIdLibre(ids);
    EXPECT_GE(first, 500u);
    qx::IMAGEDESC image = animated();
    ASSERT_TRUE(qx::IMAGE_bDemarreAnimation(0, &image));
    EXPECT_NE(bytes::get_u32(image.b, d::Timer), 0u);
    EXPECT_EQ(bytes::get_u32(image.b, d::TimerId), first);
    EXPECT_NE(qx::EVT_nPremierIdLibre(ids), first) << "the id is held";
    const std::uint32_t timer = bytes::get_u32(image.b, d::Timer);
    // Starting twice must not make a second timer: the first would lose its only record here and
    // could not be stopped.
    EXPECT_TRUE(qx::IMAGE_bDemarreAnimation(0, &image)) << "a running timer is kept";
    EXPECT_EQ(bytes::get_u32(image.b, d::Timer), timer);

    // With FALSE the stop clears the timer, the flags, the delay and the transparent colour, but
    // keeps the cells and the current index.
    qx::IMAGE_vArreteAnimation(0, &image, win::FALSE);
    EXPECT_EQ(bytes::get_u32(image.b, d::Timer), 0u);
    EXPECT_EQ(bytes::get_u32(image.b, d::TimerId), 0u);
    EXPECT_EQ(qx::EVT_nPremierIdLibre(ids), first) << "the id is given back";
    EXPECT_EQ(bytes::get_u16(image.b, d::Animation), 0);
    EXPECT_EQ(bytes::get_i16(image.b, d::Delai), 0);
    EXPECT_EQ(bytes::get_u16(image.b, d::Un5), 1);
    EXPECT_EQ(bytes::get_u16(image.b, d::Colonnes), 3) << "cells kept";
    EXPECT_EQ(bytes::get_i16(image.b, d::Indice), 4);
    EXPECT_EQ(bytes::get_u32(image.b, d::Transparente), 0xFFFFFFFFu);

    qx::IMAGEDESC other = animated();
    // With TRUE the image goes back to a single cell, 1 by 1 at index 0. This descriptor was never
    // started, so a stop also works without a timer.
    qx::IMAGE_vArreteAnimation(0, &other, win::TRUE);
    EXPECT_EQ(bytes::get_u16(other.b, d::Lignes), 1);
    EXPECT_EQ(bytes::get_u16(other.b, d::Colonnes), 1);
    EXPECT_EQ(bytes::get_i16(other.b, d::Indice), 0);

    qx::IMAGEDESC still{};
    // A still image and a null one both answer true: having nothing to animate is no failure, and
    // no timer is made.
    EXPECT_TRUE(qx::IMAGE_bDemarreAnimation(0, &still));
    EXPECT_EQ(bytes::get_u32(still.b, d::Timer), 0u) << "nothing to animate";
    EXPECT_TRUE(qx::IMAGE_bDemarreAnimation(0, nullptr));
}

TEST_F(ImageAnimation, ATimerThatCannotStartIsReportedOnce) {
    qx::IMAGEDESC image = animated();
    // The id has to be taken before the timer is asked for, so a failed start must give it back.
    // Otherwise each failure would use up one id.
    const std::uint32_t first = qx::EVT_nPremierIdLibre(qx::EVT_pGetRegistreIds());
    win::msgbox::clear_journal();
    EXPECT_FALSE(qx::IMAGE_bDemarreAnimation(0xDEAD, &image)) << "no such window";
    EXPECT_EQ(qxtest::boxes_with("timer"), 1);
    // Both fields stay 0, so a later stop finds no timer and no id to release.
    EXPECT_EQ(bytes::get_u32(image.b, d::Timer), 0u);
    EXPECT_EQ(bytes::get_u32(image.b, d::TimerId), 0u);
    EXPECT_EQ(qx::EVT_nPremierIdLibre(qx::EVT_pGetRegistreIds()), first) << "no id is held";
}

} // namespace

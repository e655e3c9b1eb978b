// Copies of stored font and frame descriptions with their defaults, and the
// default descriptions of a button and of a window's message bar.
#pragma once

#include "win/gdi_types.h"

#include <cstdint>

namespace qx {

struct COULEURCHAMP;

constexpr std::uint32_t kTailleDescBouton = 419;
constexpr std::uint32_t kTailleDescBarreMessage = 804;

// The default font description of a 3-D look: "MS Sans Serif" 8 / 300 with
// it, 10 / 700 without.
win::LOGFONTA GDI_PoliceDefaut(win::BOOL look_3d);
// A new 60-byte global block holding the description, or the default font of
// the instance's 3-D look; nullptr when allocation fails.
void* GDI_pDupliqueLogFont(const void* description);
// A new 93-byte global block holding the frame, or the default frame (all
// zeros) whose background record is `background`, or without one only marked
// defined.
void* GDI_pDupliqueCadre(const void* frame, const COULEURCHAMP* background);

// The two message-bar fonts: "MS Sans Serif" 18 x 7 bold and "Helv" 14 x 6.
win::BOOL GDI_bPolicesBarreMessage(win::LOGFONTA* first, win::LOGFONTA* second);
// The instance's default message-bar font (the second one), made on first use
// and freed with the caches; nullptr when it cannot be allocated.
const win::LOGFONTA* GDI_pPoliceBarreMessage();
void GDI_vLiberePoliceBarreMessage();

// Fills a 419-byte button description with the defaults; answers the
// thickness of its border, which is also each of its four insets.
int CHAMP_vInitDescBouton(std::uint8_t* description);
// Fills an 804-byte message-bar description with the defaults.
void CHAMP_vInitDescBarreMessage(std::uint8_t* description);

} // namespace qx

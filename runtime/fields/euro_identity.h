// How a window is recognised as a euro edit control: asked with private
// message 1746 and code 0, it answers the euro controls' identification value.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

constexpr win::UINT kMessageIdentiteEuro = 0x0400 + 722;
constexpr win::LRESULT kIdentiteEuro = 666;

// TRUE when the window is a euro edit control; FALSE for a null handle.
win::BOOL EURO_bEstChampEuro(win::HWND window);

} // namespace qx

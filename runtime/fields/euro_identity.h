// How a window is recognised as a euro edit control: asked with private
// message 1746 and code 0, it answers the euro controls' identification value.
#pragma once

#include "win/types.h"

#include <cstdint>

namespace qx {

constexpr win::UINT kMessageIdentiteEuro = 0x0400 + 722;
// The option a euro control is given (wParam the option, lParam the value)
// and read back with the identification message: 1 the display currency,
// 2 the memory currency.
constexpr win::UINT kMessageOptionEuro = 0x0400 + 721;
constexpr win::WPARAM kOptionDeviseAffichage = 1, kOptionDeviseMemoire = 2;
constexpr win::LRESULT kIdentiteEuro = 666;

// TRUE when the window is a euro edit control; FALSE for a null handle.
win::BOOL EURO_bEstChampEuro(win::HWND window);

} // namespace qx

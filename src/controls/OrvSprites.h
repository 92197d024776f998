#pragma once

#include "OrvButtonGlobal.h"

#include <QImage>

// The pictures the controls draw themselves from. They are drawn once, pixel by pixel, on first use.
namespace OrvSprites {

// Command button: 90 by 21 pixels, five cells of 18 by 21 side by side (cell n starts at x = 18 n).
// 0 resting, 1 pressed, 2 disabled, 3 pointer over it, 4 resting as the default button.
// Each cell is a frame 3 pixels wide around a centre of 12 by 15 pixels.
inline constexpr int kCmdCellWidth = 18;
inline constexpr int kCmdCellHeight = 21;
inline constexpr int kCmdCellCount = 5;
inline constexpr int kCmdBorder = 3;
ORVBUTTON_EXPORT const QImage& CmdButton();

// Check box: 16 by 192 pixels, twelve cells of 16 by 16 stacked from top to bottom.
// Cell = 4 * value + look (look 0 resting, 1 pointer over it, 2 pressed, 3 disabled).
inline constexpr int kCheckCell = 16;
inline constexpr int kCheckCellCount = 12;
ORVBUTTON_EXPORT const QImage& CheckBox();

// Option button: eight separate pictures of 13 by 13 with transparent corners.
// Picture = 4 * selected + look.
inline constexpr int kRadioSize = 13;
inline constexpr int kRadioCount = 8;
ORVBUTTON_EXPORT const QImage& RadioButton(int picture);

} // namespace OrvSprites

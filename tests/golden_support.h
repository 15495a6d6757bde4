#pragma once
// Golden pictures: a page of the planar mode compared with a file kept in
// tests/golden/NAME.golden.
//
// A golden holds what the page is made of, not a scaled RGB image: the 16 colours the
// page is shown through (attribute registers and DAC, 6 bits a component) and the 4-bit
// colour of every pixel of lines 0..199, which is the four planes read together. It is
// plain text, so a change shows in a diff:
//
//   zandork-golden 1
//   colours RRGGBB x16 (hex, 0..3F each component)
//   200 lines of 320 hex digits, one pixel each
//
// A missing golden is written when ZANDORK_UPDATE_GOLDEN=1 is set (delete a golden to
// renew it). On a mismatch NAME.actual.png and NAME.diff.png (differing pixels in
// magenta over a dimmed copy of the picture) are written into the working directory and
// the failure names them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/picture/png_io.h"
#include "machine/vga.h"

namespace zk::test {

// The page at pageOffset as the monitor would show it through the current colours.
RgbImage renderPage(const Vga& vga, uint16_t pageOffset);

::testing::AssertionResult matchesGolden(const Vga& vga, uint16_t pageOffset,
                                         const std::string& name);

}  // namespace zk::test

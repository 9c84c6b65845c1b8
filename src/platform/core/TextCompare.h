#pragma once
// Culture-aware ordering of two names, as a designer reads a list of them:
// letters compare without regard to case first ("apple" before "Banana"),
// spaces and punctuation sort before digits and digits before letters, and
// only names that tie so far are told apart by case (lower first) and then
// byte by byte. Digits are characters, not numbers: "Point10" sorts before
// "Point2". One fixed culture (the invariant one, on ASCII text) serves on
// every machine, so a scene sorts its names the same everywhere.

#include <string_view>

namespace throng {

// Negative when a sorts before b, 0 when they are the same text, positive
// after.
int compareCultureText(std::string_view a, std::string_view b);

}  // namespace throng

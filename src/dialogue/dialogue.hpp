// The console dialogue: every text the user sees on standard output.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.hpp"

// The texts, in UTF-8; a leading space belongs to its text. The second
// greeting text holds one line end of its own, before a space.
inline constexpr std::string_view greeting_first =
    "Witaj. Zajmuję się sprawdzaniem liczb naturalnych pod kątem pierwszości.";
inline constexpr std::string_view greeting_second =
    "Wykonam poprawne sprawdzenie dla każdej wartości mniejszej od 2^64-1,\n"
    " zapisanej tylko z użyciem cyfr 0-9 i zatwierdzonej klawiszem {enter}.";
inline constexpr std::string_view prompt = "Twoja liczba: ";
inline constexpr std::string_view negation = " nie";
inline constexpr std::string_view answer_end = " jest liczbą pierwszą.";

// Byte counts of the texts, as the user sees them; a wrong letter or a lost
// space changes them.
static_assert(greeting_first.size() == 76);
static_assert(greeting_second.size() == 143);
static_assert(prompt.size() == 14);
static_assert(negation.size() == 4);
static_assert(answer_end.size() == 24);

// Writes the two greeting lines.
void greet(console::output& out);

// Writes the sentence that says whether n is prime: n in decimal, " nie"
// when it is not, then the end of the sentence and a line end.
void answer(console::output& out, std::uint64_t n, bool is);

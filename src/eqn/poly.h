// The difference of the two sides as one polynomial in x and y, for programs
// made of +, -, * and powers by constants: read once from the program, then
// moved to the centre of a box and bounded there in wide integers, and, where
// it is monotone along columns or rows, solved line by line. +, - and * are
// the ring operations modulo 2^32, so the wrapped difference is congruent to
// the polynomial at every point however often the intermediates wrap; only
// the operator pair_value drops where a factor is 0 breaks the form, and the
// values of such factors are listed as checks the box must pass. A value
// that is no ring operation of its operands (a remainder, a quotient, a
// power by a variable) enters as an opaque atom, bounded over a box by the
// arc of its value: then left - right is P0(x, y) + sum Q_k(x, y) A_k.
#pragma once

#include <cstdint>

#include "eqn/eval.h"

namespace eq {

struct Program;
struct Box;

inline constexpr int poly_deg = 6;   // in each of x and y
inline constexpr int max_atoms = 4;  // random trees of the whole grammar need at most 3

// sum c[i][j] x^i y^j modulo 2^32.
struct Form {
  std::uint8_t dx = 0, dy = 0;  // the degrees in x and in y
  std::uint32_t c[poly_deg + 1][poly_deg + 1] = {};
};

// The term Q(x, y) * A of one atom: A is the value of the program at index
// `value`, Q sum q[i][j] x^i y^j modulo 2^32.
struct Atom {
  std::uint8_t value = 0;
  std::uint8_t dx = 0, dy = 0;
  std::uint32_t q[poly_deg + 1][poly_deg + 1] = {};
};

// left - right as sum c[i][j] x^i y^j plus the terms of the atoms, modulo
// 2^32, wherever no value listed in checks is 0 modulo 2^32. ok: the form
// holds and has no atom (a polynomial in x and y alone); natoms > 0: it
// holds with that many atoms. Neither: the program is of another kind.
// The first max_check_forms checks whose values have no atom are also kept
// as polynomials (zeros), so that the points where one is 0 can be solved
// for; nzeros says how many (fewer than nchecks: not every check has one).
inline constexpr int max_check_forms = 4;
struct PolyForm {
  bool ok = false;
  std::uint8_t dx = 0, dy = 0;  // the degrees in x and in y
  std::uint32_t c[poly_deg + 1][poly_deg + 1] = {};
  std::uint8_t checks[2 * max_pairs] = {};
  std::uint8_t nchecks = 0;
  Form zeros[max_check_forms];
  std::uint8_t nzeros = 0;
  Atom atoms[max_atoms];
  std::uint8_t natoms = 0;
  bool atomic = false;   // some value entered as an atom, though they may all cancel
  bool cancels = false;  // a term of x, y or an atom cancelled between the operands of a sum
};
PolyForm poly_of(const Program& p);

inline bool has_form(const PolyForm& f) {
  return f.ok || f.natoms > 0;
}

// One integer polynomial congruent to the form, moved to the box's centre
// (x = xc + u, y = yc + v) with every coefficient taken as its signed 32-bit
// residue, and the range [lo, lo + span] of its values over the box; span is
// UINT64_MAX when the bound would leave 64 bits.
struct Centred {
  std::int64_t s[poly_deg + 1][poly_deg + 1];
  std::uint8_t dx, dy;
  std::int64_t ul, uh, vl, vh;
  std::int64_t lo;
  std::uint64_t span;
};
void centre_poly(const PolyForm& f, const Box& b, Centred& out);

// The integer range [lo, hi] of the atoms' terms over the box, each Q_k moved
// to the box's centre as centre_poly moves P0 and bounded there, times the
// integer range a[k] that holds a number congruent to atom k's value at every
// point; false when a bound would leave 64 bits.
bool atom_terms(const PolyForm& f, const Box& b, const std::int64_t (*a)[2], std::int64_t& lo,
                std::int64_t& hi);

// Whether some point of the box has its value of c within one of the n
// integer ranges w[k] (each inside [c.lo, c.lo + span]), decided exactly line
// by line where c is monotone along the columns or the rows, there are at
// most max_lines lines and each holds at least least_line points; false in
// known says it was not decided. A line costs a few evaluations of the
// polynomial and a few more a window it straddles; the column test runs a
// short line's points for less (both limits measured on wrapped squares).
inline constexpr std::int64_t max_lines = 256;
inline constexpr std::int64_t least_line = 16;
bool solvable(const Box& b);  // whether b has the shape poly_hits decides
bool poly_hits(const Centred& c, const std::int64_t (*w)[2], int n, bool& known);

}  // namespace eq

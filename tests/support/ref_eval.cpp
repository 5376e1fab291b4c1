// The reference evaluator: pass 1 pairs the brackets, pass 2 scans each pair
// from the last opened to the first, calc applies one operator. Written for
// plain reading, not speed; all arithmetic wraps through uint32_t.
#include "support/ref_eval.h"

#include <cstring>

namespace eq {

namespace {

std::int32_t add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t ref_calc(std::int32_t a, std::int32_t b, char ch) {
  if (b == 0 && ch == 0) return a;  // rule 1
  if (ch == '+') return add(a, b);
  if (ch == '-') return sub(a, b);
  if (ch == '*') return mul(a, b);
  if (ch == '/') {
    if (b == 0) return a;                             // chosen: x / 0 gives x
    if (a == INT32_MIN && b == -1) return INT32_MIN;  // the quotient wraps
    return a / b;
  }
  if (ch == '%') {
    if (b == 0) return a;
    if (a == INT32_MIN && b == -1) return 0;
    return a % b;
  }
  if (ch == '^') {
    if (b <= 0) return 1;
    std::int32_t r = 1;
    if (b <= 64) {
      for (std::int32_t i = 0; i < b; ++i) r = mul(r, a);  // b factors, each a
      return r;
    }
    // Too many factors to multiply one by one: the same product, from the
    // exponent's highest bit down (a different order than the program's).
    for (int bit = 30; bit >= 0; --bit) {
      r = mul(r, r);
      if ((b >> bit) & 1) r = mul(r, a);
    }
    return r;
  }
  return 0;  // rule 5
}

std::int32_t ref_fn(const char* s, std::int32_t x, std::int32_t y, Fault* fault) {
  *fault = Fault::none;
  char temp[201];
  std::size_t len = 0;
  while (len < 200 && s[len] != 0) {
    temp[len] = s[len];
    ++len;
  }
  temp[len] = 0;

  std::int32_t a[10][2];
  std::int32_t ans[10];
  for (int i = 0; i < 10; ++i) {
    a[i][0] = 0;
    a[i][1] = 0;
    ans[i] = 0;
  }
  std::int32_t n = 0;

  // Pass 1: pairing the brackets.
  for (std::int32_t p = 0; temp[p] != 0; ++p) {
    if (temp[p] == '(') {
      if (n == 10) {
        *fault = Fault::too_many_brackets;
        return 0;
      }
      a[n][0] = p;
      a[n][1] = 0;
      n = n + 1;
    } else if (temp[p] == ')') {
      if (n == 0) continue;  // no pair to close yet: ignored
      bool found = false;
      for (std::int32_t i = n - 1; i >= 1; --i) {
        if (a[i][1] == 0) {
          a[i][1] = p;
          found = true;
          break;
        }
      }
      if (!found) a[0][1] = p;
    }
  }
  if (n == 0) {
    *fault = Fault::no_brackets;
    return 0;
  }

  // Pass 2: evaluating the pairs, last opened first.
  for (std::int32_t i = n - 1; i >= 0; --i) {
    std::int32_t op1 = 0, op2 = 0;
    bool f1 = false, f2 = false, numflag = false;
    char sign = 0;
    for (std::int32_t j = a[i][0] + 1; j <= a[i][1]; ++j) {
      char c = temp[j];
      // Digits.
      if (c >= '0' && c <= '9') {
        numflag = true;
        if (!f1) {
          op1 = add(mul(op1, 10), c - '0');
        } else {
          op2 = add(mul(op2, 10), c - '0');
        }
      } else if (numflag) {
        if (!f1) {
          f1 = true;
        } else {
          f2 = true;
        }
        numflag = false;
      }
      // Operators.
      if (c == '+' || c == '-' || c == '/' || c == '*' || c == '%' || c == '^') sign = c;
      // Nested pair.
      if (c == '(') {
        std::int32_t k = 0;
        while (a[k][0] != j) ++k;
        if (!f1) {
          op1 = ans[k];
          f1 = true;
        } else {
          op2 = ans[k];
          f2 = true;
        }
        j = a[k][1];
        c = temp[j];
      }
      // Variables.
      if (c == 'x' || c == 'X') {
        if (!f1) {
          op1 = x;
          f1 = true;
        } else {
          op2 = x;
          f2 = true;
        }
      }
      if (c == 'y' || c == 'Y') {
        if (!f1) {
          op1 = y;
          f1 = true;
        } else {
          op2 = y;
          f2 = true;
        }
      }
      // Early end.
      if (f1 && f2) break;
    }
    if (!f1) continue;
    if (op2 == 0 && op1 != 0) sign = 0;
    ans[i] = ref_calc(op1, op2, sign);
  }
  return ans[0];
}

int ref_evaluateeqn(const char* s, std::int32_t x, std::int32_t y, float blur, Fault* fault) {
  char data[201];
  std::size_t len = 0;
  while (len < 200 && s[len] != 0) {
    data[len] = s[len];
    ++len;
  }
  data[len] = 0;

  // Both sides may take the whole text, so each has room for all of it.
  char lhs[201];
  char rhs[201];
  std::memcpy(lhs, data, len + 1);
  std::size_t eq_at = 0;
  while (lhs[eq_at] != 0 && lhs[eq_at] != '=') ++eq_at;
  rhs[0] = 0;
  if (lhs[eq_at] == '=') {
    lhs[eq_at] = 0;
    std::size_t k = 0;
    for (std::size_t p = eq_at + 1; data[p] != 0; ++p) rhs[k++] = data[p];
    rhs[k] = 0;
  }

  std::int32_t l = ref_fn(lhs, x, y, fault);
  if (*fault != Fault::none) return 0;
  std::int32_t r = ref_fn(rhs, x, y, fault);
  if (*fault != Fault::none) return 0;

  l = sub(l, r);
  if (l < 0) l = sub(0, l);
  if (static_cast<double>(l) > static_cast<double>(blur)) return 0;
  return 1;
}

}  // namespace eq

// The formula evaluator: CalcResult and its text helpers. A formula is
// evaluated by rewriting its text: every number and every intermediate result
// becomes a one-letter variable with its own slot, and operations are reduced
// pairwise until only a chain of additions and subtractions remains.
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "mathlib/Tamvek.h"

namespace {

constexpr int kTextSize = 80;         // 79 characters and the terminating zero
constexpr int kMaxNegatedLength = 77;  // a leading "-" gets a "0" in front
constexpr int kSlots = 26;             // letters A to Z
constexpr int kMaxVariables = 10;
constexpr float kZeroDivisor = 0.00001f;

constexpr char kVariableLetters[] = "ABCDEFGHIJKL";

// Removes blanks and upper-cases in place; returns the new length.
int SqueezeAndUpper(char* text) {
  int o = 0;
  for (int i = 0; text[i] != '\0'; ++i) {
    char c = text[i];
    if (c == ' ') continue;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    text[o++] = c;
  }
  text[o] = '\0';
  return o;
}

struct Evaluation {
  char text[kTextSize] = {};
  float slot[kSlots];
  int used = 0;

  // Puts v into the next free slot and gives its letter; false when the
  // letters are used up or v is outside the float range.
  bool NewSlot(float v, char& letter) {
    if (used >= kSlots || !std::isfinite(v)) return false;
    slot[used] = v;
    letter = static_cast<char>('A' + used);
    ++used;
    return true;
  }
  bool Has(char letter) const { return IsVar(letter) && letter - 'A' < used; }
  float& Value(char letter) { return slot[letter - 'A']; }
};

// Replaces each run of digits and "." by the letter of a new slot holding the
// run's value (its longest valid decimal prefix; "." alone reads 0).
bool NumbersToLetters(Evaluation& ev) {
  char out[kTextSize];
  int o = 0;
  const char* s = ev.text;
  int i = 0;
  while (s[i] != '\0') {
    if (!IsDigit(s[i])) {
      out[o++] = s[i++];
      continue;
    }
    int end = i;
    while (IsDigit(s[end])) ++end;
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(s + i, s + end, value, std::chars_format::fixed);
    if (read.ec == std::errc::result_out_of_range || !(std::fabs(value) <= FLT_MAX)) return false;
    if (read.ec != std::errc()) value = 0.0;
    char letter = 0;
    if (!ev.NewSlot(static_cast<float>(value), letter)) return false;
    out[o++] = letter;
    i = end;
  }
  out[o] = '\0';
  std::memcpy(ev.text, out, static_cast<size_t>(o) + 1);
  return true;
}

// The syntax check: operators, brackets and letters must alternate properly.
bool SyntaxOk(const char* t) {
  const size_t len = std::strlen(t);
  if (len == 0) return false;
  if (t[0] == ')' || IsOp(t[0]) || IsOp(t[len - 1])) return false;
  bool op = t[0] == '(';
  bool var = false;
  for (size_t i = 0; i < len; ++i) {
    const char c = t[i];
    if (IsOp(c)) {
      if (op) return false;
      op = true;
      var = false;
    } else if (c == ')') {
      if (op) return false;
      var = false;
    } else if (c == '(') {
      if (!op) return false;
      var = false;
    } else if (IsVar(c)) {
      if (var) return false;
      var = true;
      op = false;
    } else {
      return false;
    }
  }
  return true;
}

// One left-to-right reduction pass over the text, for "*" and "/" or for "+"
// and "-". With insideOnly, only operators after a "(" and before the next ")"
// are reduced. Chains reduce left to right: the left operand is the letter last
// written to the new text. An addition or subtraction whose right operand is
// followed by "*" or "/", or whose left operand follows one, waits for that
// product. False when a result needs a
// slot beyond Z or leaves the float range.
bool ReducePass(Evaluation& ev, bool mulDiv, bool insideOnly) {
  const char* s = ev.text;
  char out[kTextSize];
  int o = 0;
  bool inside = false;
  for (int i = 0; s[i] != '\0'; ++i) {
    const char c = s[i];
    if (c == '(') inside = true;
    if (c == ')') inside = false;
    const bool wanted = mulDiv ? (c == '*' || c == '/') : (c == '+' || c == '-');
    if (!wanted || (insideOnly && !inside) || i == 0 || !IsVar(s[i - 1]) || !IsVar(s[i + 1]) ||
        o == 0 || !IsVar(out[o - 1])) {
      out[o++] = c;
      continue;
    }
    if (!mulDiv && (s[i + 2] == '*' || s[i + 2] == '/' ||
                    (o >= 2 && (out[o - 2] == '*' || out[o - 2] == '/')))) {
      out[o++] = c;
      continue;
    }
    const char left = out[o - 1];
    const char right = s[i + 1];
    if (!ev.Has(left) || !ev.Has(right)) return false;
    float& b = ev.Value(right);
    // A zero divisor becomes 0.00001 before the division, also when the
    // same letter is the dividend.
    if (c == '/' && b == 0.0f) b = kZeroDivisor;
    const float a = ev.Value(left);
    float value = 0.0f;
    switch (c) {
      case '*': value = a * b; break;
      case '/': value = a / b; break;
      case '+': value = a + b; break;
      default: value = a - b; break;
    }
    char letter = 0;
    if (!ev.NewSlot(value, letter)) return false;
    out[o - 1] = letter;
    ++i;  // the right operand is consumed
  }
  out[o] = '\0';
  std::memcpy(ev.text, out, static_cast<size_t>(o) + 1);
  return true;
}

// Runs step() until done() holds; false when a round changes nothing (the text
// can then never be reduced) or a step fails.
template <typename Done, typename Step>
bool ReduceUntil(Evaluation& ev, Done done, Step step) {
  char before[kTextSize];
  while (!done()) {
    std::memcpy(before, ev.text, kTextSize);
    if (!step()) return false;
    if (std::strcmp(before, ev.text) == 0) return false;
  }
  return true;
}

}  // namespace

extern "C" {

int IsVar(char c) { return c >= 'A' && c <= 'Z' ? 1 : 0; }

int IsDigit(char c) { return (c >= '0' && c <= '9') || c == '.' ? 1 : 0; }

int IsOp(char c) { return c == '*' || c == '/' || c == '+' || c == '-' ? 1 : 0; }

int HaveMulDiv(const char* text) {
  if (text == nullptr) return 0;
  return std::strpbrk(text, "*/") != nullptr ? 1 : 0;
}

int HaveBrackets(const char* text) {
  if (text == nullptr) return 0;
  int open = 0, close = 0;
  for (; *text != '\0'; ++text) {
    if (*text == '(') ++open;
    if (*text == ')') ++close;
  }
  return open == close ? open : -1;
}

void BreakBrackets(char* text) {
  if (text == nullptr) return;
  int o = 0;
  for (int i = 0; text[i] != '\0';) {
    if (text[i] == '(' && IsVar(text[i + 1]) && text[i + 2] == ')') {
      text[o++] = text[i + 1];
      i += 3;
    } else {
      text[o++] = text[i++];
    }
  }
  text[o] = '\0';
}

int IsInString(const char* text, int n) {
  if (text == nullptr || n < 1 || n > kMaxVariables) return 0;
  for (; *text != '\0'; ++text) {
    const char c = *text;
    if (IsDigit(c) || IsOp(c) || c == '(' || c == ')') continue;
    if (std::memchr(kVariableLetters, c, static_cast<size_t>(n)) == nullptr) return 0;
  }
  return 1;
}

void format_string(char* text) {
  if (text == nullptr) return;
  const int len = SqueezeAndUpper(text);
  if (text[0] == '-') {
    std::memmove(text + 1, text, static_cast<size_t>(len) + 1);
    text[0] = '0';
  }
}

int CalcResult(const char* formula, float& result, int n, float* values) {
  if (formula == nullptr || n < 1 || n > kMaxVariables || values == nullptr) return 0;
  const size_t length = strnlen(formula, kTextSize);
  if (length >= static_cast<size_t>(kTextSize)) return 0;

  Evaluation ev;
  for (int k = 0; k < n; ++k) ev.slot[k] = values[k];
  ev.used = n;
  std::memcpy(ev.text, formula, length + 1);
  const int squeezed = SqueezeAndUpper(ev.text);
  if (ev.text[0] == '-') {
    if (squeezed > kMaxNegatedLength) return 0;
    std::memmove(ev.text + 1, ev.text, static_cast<size_t>(squeezed) + 1);
    ev.text[0] = '0';
  }

  if (IsInString(ev.text, n) != 1 || HaveBrackets(ev.text) == -1) return 0;
  if (!NumbersToLetters(ev) || !SyntaxOk(ev.text)) return 0;
  BreakBrackets(ev.text);

  const bool bracketsDone = ReduceUntil(
      ev, [&] { return HaveBrackets(ev.text) == 0; },
      [&] {
        if (!ReducePass(ev, true, true)) return false;
        BreakBrackets(ev.text);
        if (!ReducePass(ev, false, true)) return false;
        BreakBrackets(ev.text);
        return true;
      });
  if (!bracketsDone) return 0;
  const bool productsDone = ReduceUntil(
      ev, [&] { return HaveMulDiv(ev.text) == 0; }, [&] { return ReducePass(ev, true, false); });
  if (!productsDone) return 0;

  const char* t = ev.text;
  if (!ev.Has(t[0])) return 0;
  float sum = ev.Value(t[0]);
  for (int i = 1; t[i] != '\0'; ++i) {
    if (t[i] != '+' && t[i] != '-') continue;
    if (!ev.Has(t[i + 1])) return 0;
    sum = t[i] == '+' ? sum + ev.Value(t[i + 1]) : sum - ev.Value(t[i + 1]);
  }
  if (!std::isfinite(sum)) return 0;
  result = sum;
  return 1;
}

}  // extern "C"

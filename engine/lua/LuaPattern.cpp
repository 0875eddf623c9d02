/*
 * Matches by backtracking over raw pointers. DoMatch walks pattern and subject together; its
 * helpers for captures and repetitions call it back for the rest of the pattern, and a result is
 * the end of the match or null. One MatchState carries the bounds, captures, remaining depth and
 * meter through that recursion. FindAux, GmatchStep and Gsub fill it, reset level before each
 * start position they try, and turn the captures into Lua values. Subject and pattern must be Lua
 * strings, because the code reads the zero byte that follows their last one.
 */
#include "engine/lua/LuaPattern.h"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstring>

#include "engine/lua/CountedLibrary.h"

// Lua raises errors with a long jump: everything here is plain data, so nothing is skipped.
namespace engine::pattern {
namespace {

constexpr int kMaxCaptures = 32;     // as LUA_MAXCAPTURES
constexpr int kMaxMatchDepth = 200;  // as MAXCCALLS in the library
constexpr char kEscape = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
// Both marks stand in the place of a capture's length and are negative, so no real length can
// equal them.
constexpr ptrdiff_t kCapUnfinished = -1;
constexpr ptrdiff_t kCapPosition = -2;
// Comparing this many bytes of a back reference or a plain search costs one step.
constexpr long long kBytesPerStep = 64;

// Capture slots below level are in use, in the order their parentheses opened; those from level up
// hold leftovers and must not be read.
struct MatchState {
  const char* srcInit;
  const char* srcEnd;
  const char* patternEnd;
  lua_State* L;
  // Counts down from kMaxMatchDepth; DoMatch takes one on entry and gives it back on return, so it
  // is whole again between tries.
  int matchDepth;
  int level;
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[kMaxCaptures];
  // Borrowed from the calling function's stack frame, so it must not be used after that call ends.
  WorkMeter* meter;
};

// The ctype functions are undefined for negative values, which a plain char above 127 may have.
unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

const char* DoMatch(MatchState* ms, const char* s, const char* p);

// Turns the digit of a back reference into a slot index: '1' gives 0. '0' gives -1 and is refused,
// as is a capture still open, such as the one in "(a%1)".
int CheckCapture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == kCapUnfinished) {
    return luaL_error(ms->L, "invalid capture index %%%d", l + 1);
  }
  return l;
}

// Searches from the newest slot down, so a ')' closes the innermost open capture; position
// captures are passed over because their mark differs.
int CaptureToClose(MatchState* ms) {
  for (int level = ms->level - 1; level >= 0; level--) {
    if (ms->capture[level].len == kCapUnfinished) return level;
  }
  return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the position just after one single-character item, where a repetition sign may stand. It
// also checks the item's form, so the matching functions can rely on a complete escape or set.
const char* ClassEnd(MatchState* ms, const char* p) {
  switch (*p++) {
    case kEscape:
      if (p == ms->patternEnd) luaL_error(ms->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      // The first character is taken before ']' is looked for, so "[]a]" is a set of ']' and 'a'.
      do {
        if (p == ms->patternEnd) luaL_error(ms->L, "malformed pattern (missing ']')");
        if (*(p++) == kEscape && p < ms->patternEnd) p++;
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

// An upper-case class letter negates its lower-case one: 'D' is tested as 'd' and the result
// flipped. Any other character after '%' stands for itself and returns before the flip.
bool MatchClass(int c, int cl) {
  bool res = false;
  switch (std::tolower(cl)) {
    case 'a':
      res = std::isalpha(c);
      break;
    case 'c':
      res = std::iscntrl(c);
      break;
    case 'd':
      res = std::isdigit(c);
      break;
    case 'g':
      res = std::isgraph(c);
      break;
    case 'l':
      res = std::islower(c);
      break;
    case 'p':
      res = std::ispunct(c);
      break;
    case 's':
      res = std::isspace(c);
      break;
    case 'u':
      res = std::isupper(c);
      break;
    case 'w':
      res = std::isalnum(c);
      break;
    case 'x':
      res = std::isxdigit(c);
      break;
    case 'z':
      res = c == 0;
      break;  // kept by the library for old scripts
    default:
      return cl == c;
  }
  return std::isupper(cl) ? !res : res;
}

// p points at '[', classEnd at its ']'.
bool MatchBracketClass(int c, const char* p, const char* classEnd) {
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < classEnd) {
    if (*p == kEscape) {
      p++;
      if (MatchClass(c, Byte(*p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < classEnd) {
      // A range needs an end before the closing bracket; in "[a-]" the test above fails, and 'a'
      // and '-' are each compared as themselves.
      p += 2;
      if (Byte(*(p - 2)) <= c && c <= Byte(*p)) return sig;
    } else if (Byte(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

// Needs ep from ClassEnd, so that ep - 1 is the ']' of a set. Not even '.' matches at the end of
// the subject, which is what stops the loops in MaxExpand and MinExpand.
bool SingleMatch(MatchState* ms, const char* s, const char* p, const char* ep) {
  if (s >= ms->srcEnd) return false;
  const int c = Byte(*s);
  switch (*p) {
    case '.':
      return true;
    case kEscape:
      return MatchClass(c, Byte(*(p + 1)));
    case '[':
      return MatchBracketClass(c, p, ep - 1);
    default:
      return Byte(*p) == c;
  }
}

// Expects p at the two delimiters. For "%b()" on "(a(b))c" the depth goes 1, 2, 1, 0 and the
// result points at 'c'. The closing one is tested first, so with equal delimiters the next
// occurrence ends the match.
const char* MatchBalance(MatchState* ms, const char* s, const char* p) {
  if (p >= ms->patternEnd - 1) luaL_error(ms->L, "malformed pattern (missing arguments to '%%b')");
  if (*s != *p) return nullptr;
  const char open = *p;
  const char close = *(p + 1);
  int depth = 1;
  while (++s < ms->srcEnd) {
    ms->meter->Tick(1);
    if (*s == close) {
      if (--depth == 0) return s + 1;
    } else if (*s == open) {
      depth++;
    }
  }
  return nullptr;
}

// Takes as many repetitions as fit, then gives them back one at a time until the rest matches.
// "a*ab" on "aaab" first takes three, fails on the rest, and succeeds with two.
const char* MaxExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;
  while (SingleMatch(ms, s + i, p, ep)) {
    ms->meter->Tick(1);
    i++;
  }
  while (i >= 0) {
    if (const char* res = DoMatch(ms, s + i, ep + 1)) return res;
    i--;
  }
  return nullptr;
}

// Tries the rest of the pattern before taking each further character, so "<.->" on "<a><b>" ends
// at the first '>'. It needs no Tick of its own, since each round enters DoMatch, which counts
// one.
const char* MinExpand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = DoMatch(ms, s, ep + 1)) return res;
    if (!SingleMatch(ms, s, p, ep)) return nullptr;
    s++;
  }
}

const char* StartCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what) {
  const int level = ms->level;
  if (level >= kMaxCaptures) luaL_error(ms->L, "too many captures");
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  const char* res = DoMatch(ms, s, p);
  // The slot is released on failure, so that another alternative numbers its captures from the
  // same level.
  if (!res) ms->level--;
  return res;
}

const char* EndCapture(MatchState* ms, const char* s, const char* p) {
  const int l = CaptureToClose(ms);
  ms->capture[l].len = s - ms->capture[l].init;
  const char* res = DoMatch(ms, s, p);
  // Opened again because a shorter repetition may close it elsewhere: "(a*)ab" on "aab" closes
  // first with length 2, fails, and closes again with length 1.
  if (!res) ms->capture[l].len = kCapUnfinished;
  return res;
}

const char* MatchCapture(MatchState* ms, const char* s, int l) {
  l = CheckCapture(ms, l);
  // The mark of a position capture becomes a huge size here, so the length test below fails and a
  // back reference to one does not match.
  const size_t len = static_cast<size_t>(ms->capture[l].len);
  ms->meter->Tick(1 + static_cast<long long>(len) / kBytesPerStep);
  if (static_cast<size_t>(ms->srcEnd - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) return s + len;
  return nullptr;
}

// Every pattern item tried is one step; the loops inside count their own.
const char* DoMatch(MatchState* ms, const char* s, const char* p) {
  // Allows 200 nested calls; the next one raises. Items that leave no alternative to return to
  // jump to init instead of recursing, so long plain patterns use no depth.
  if (ms->matchDepth-- == 0) luaL_error(ms->L, "pattern too complex");
init:
  ms->meter->Tick(1);
  if (p != ms->patternEnd) {
    switch (*p) {
      case '(':
        s = *(p + 1) == ')' ? StartCapture(ms, s, p + 2, kCapPosition) : StartCapture(ms, s, p + 1, kCapUnfinished);
        break;
      case ')':
        s = EndCapture(ms, s, p + 1);
        break;
      case '$':
        // Only as the last pattern character is '$' an anchor; elsewhere it is an ordinary
        // character.
        if (p + 1 != ms->patternEnd) goto dflt;
        s = s == ms->srcEnd ? s : nullptr;
        break;
      case kEscape:
        switch (*(p + 1)) {
          case 'b':
            s = MatchBalance(ms, s, p + 2);
            if (s) {
              // Skips '%', 'b' and the two delimiters.
              p += 4;
              goto init;
            }
            break;
          case 'f': {
            p += 2;
            if (*p != '[') luaL_error(ms->L, "missing '[' after '%%f' in pattern");
            const char* ep = ClassEnd(ms, p);
            // The subject counts as having a zero byte on both sides, so "%f[%a]" can hold at its
            // very start and "%f[%A]" at its end; the latter is the string's own closing zero.
            const char previous = s == ms->srcInit ? '\0' : *(s - 1);
            if (!MatchBracketClass(Byte(previous), p, ep - 1) && MatchBracketClass(Byte(*s), p, ep - 1)) {
              p = ep;
              goto init;
            }
            s = nullptr;
            break;
          }
          case '0':
          case '1':
          case '2':
          case '3':
          case '4':
          case '5':
          case '6':
          case '7':
          case '8':
          case '9':
            s = MatchCapture(ms, s, Byte(*(p + 1)));
            if (s) {
              p += 2;
              goto init;
            }
            break;
          default:
            goto dflt;
        }
        break;
      default:
      dflt : {
        const char* ep = ClassEnd(ms, p);
        if (!SingleMatch(ms, s, p, ep)) {
          // The character did not match, but these three signs accept zero repetitions, so
          // matching goes on after the sign; '+' or no sign fails.
          if (*ep == '*' || *ep == '?' || *ep == '-') {
            p = ep + 1;
            goto init;
          }
          s = nullptr;
        } else {
          switch (*ep) {
            case '?': {
              if (const char* res = DoMatch(ms, s + 1, ep + 1)) {
                s = res;
              } else {
                p = ep + 1;
                goto init;
              }
              break;
            }
            case '+':
              // The one required character has already matched; the rest is the same as for '*'.
              s++;
              [[fallthrough]];
            case '*':
              s = MaxExpand(ms, s, p, ep);
              break;
            case '-':
              s = MinExpand(ms, s, p, ep);
              break;
            default:
              s++;
              p = ep;
              goto init;
          }
        }
        break;
      }
    }
  }
  ms->matchDepth++;
  return s;
}

// Without captures, index 0 means the whole match from s to e. For a position capture it pushes
// the one-based position itself and returns kCapPosition cast to size_t, so callers must cast back
// and test for it before using the length.
size_t GetOneCapture(MatchState* ms, int i, const char* s, const char* e, const char** cap) {
  if (i >= ms->level) {
    if (i != 0) luaL_error(ms->L, "invalid capture index %%%d", i + 1);
    *cap = s;
    return static_cast<size_t>(e - s);
  }
  const ptrdiff_t capl = ms->capture[i].len;
  *cap = ms->capture[i].init;
  if (capl == kCapUnfinished) {
    luaL_error(ms->L, "unfinished capture");
  } else if (capl == kCapPosition) {
    lua_pushinteger(ms->L, (ms->capture[i].init - ms->srcInit) + 1);
  }
  return static_cast<size_t>(capl);
}

void PushOneCapture(MatchState* ms, int i, const char* s, const char* e) {
  const char* cap = nullptr;
  const ptrdiff_t l = static_cast<ptrdiff_t>(GetOneCapture(ms, i, s, e, &cap));
  if (l != kCapPosition) lua_pushlstring(ms->L, cap, static_cast<size_t>(l));
}

// A null s, as string.find passes, suppresses the whole match when the pattern has no captures;
// otherwise that match is the single result.
int PushCaptures(MatchState* ms, const char* s, const char* e) {
  const int levels = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, levels, "too many captures");
  for (int i = 0; i < levels; i++) PushOneCapture(ms, i, s, e);
  return levels;
}

// strpbrk stops at a zero byte, so the pattern is checked piece by piece: for "a\0b%d" the second
// piece begins at 2 and holds the '%'.
bool NoSpecials(const char* p, size_t l) {
  size_t upto = 0;
  do {
    if (std::strpbrk(p + upto, kSpecials)) return false;
    upto += std::strlen(p + upto) + 1;  // a pattern may hold '\0'
  } while (upto <= l);
  return true;
}

const char* PlainFind(WorkMeter& meter, const char* s1, size_t l1, const char* s2, size_t l2) {
  if (l2 == 0) return s1;
  if (l2 > l1) return nullptr;
  l2--;
  // From here l1 is the number of places where a match can start: 10 bytes and a text of 3 leave
  // 8. memchr therefore finds no start whose comparison would run past the end.
  l1 = l1 - l2;
  const char* init = nullptr;
  while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
    meter.Tick(1 + static_cast<long long>(l2) / kBytesPerStep + (init - s1) / kBytesPerStep);
    init++;
    if (std::memcmp(init, s2 + 1, l2) == 0) return init - 1;
    l1 -= static_cast<size_t>(init - s1);
    s1 = init;
  }
  meter.Tick(static_cast<long long>(l1) / kBytesPerStep);  // the stretch memchr searched in vain
  return nullptr;
}

void PrepareState(MatchState* ms, lua_State* L, WorkMeter* meter, const char* s, size_t ls, const char* p, size_t lp) {
  ms->L = L;
  ms->meter = meter;
  ms->matchDepth = kMaxMatchDepth;
  ms->srcInit = s;
  ms->srcEnd = s + ls;
  ms->patternEnd = p + lp;
}

// Returns a one-based start. With length 5, -2 gives 4 and -9 gives 1; a position past the end is
// returned as it is, for the caller to test.
size_t StartPosition(lua_Integer pos, size_t len) {
  if (pos > 0) return static_cast<size_t>(pos);
  if (pos == 0) return 1;
  if (pos < -static_cast<lua_Integer>(len)) return 1;
  return len + static_cast<size_t>(pos) + 1;
}

int FindAux(lua_State* L, bool find) {
  WorkMeter meter{L};
  size_t ls = 0;
  size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const size_t init = StartPosition(luaL_optinteger(L, 3, 1), ls) - 1;
  // A start exactly at the end is still allowed, since an empty match can succeed there.
  if (init > ls) {
    luaL_pushfail(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
    const char* found = PlainFind(meter, s + init, ls - init, p, lp);
    meter.Flush();
    if (found) {
      lua_pushinteger(L, (found - s) + 1);
      lua_pushinteger(L, static_cast<lua_Integer>((found - s) + lp));
      return 2;
    }
  } else {
    MatchState ms;
    const char* s1 = s + init;
    const bool anchor = *p == '^';
    if (anchor) {
      p++;
      lp--;
    }
    PrepareState(&ms, L, &meter, s, ls, p, lp);
    do {
      ms.level = 0;
      if (const char* res = DoMatch(&ms, s1, p)) {
        meter.Flush();
        if (find) {
          lua_pushinteger(L, (s1 - s) + 1);
          // The one-based last position equals the zero-based end, so an empty match at the start
          // yields 1 and 0.
          lua_pushinteger(L, res - s);
          return PushCaptures(&ms, nullptr, nullptr) + 2;
        }
        return PushCaptures(&ms, s1, res);
      }
    } while (s1++ < ms.srcEnd && !anchor);
    meter.Flush();
  }
  luaL_pushfail(L);
  return 1;
}

struct GmatchState {
  const char* src;
  const char* p;
  const char* lastMatch;
  MatchState ms;
};

// Upvalues: the subject, the pattern and the GmatchState, which points into both.
int GmatchStep(lua_State* L) {
  auto* gm = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
  WorkMeter meter{L};
  // The iterator may be called from another coroutine than the one that made it, and the meter
  // lives only for this call, so both are set anew at each step.
  gm->ms.L = L;
  gm->ms.meter = &meter;
  gm->ms.matchDepth = kMaxMatchDepth;  // a step stopped half-way may have left it lower
  for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
    gm->ms.level = 0;
    const char* e = DoMatch(&gm->ms, src, gm->p);
    // An empty match where the last one ended is skipped: "%a*" on "abc" yields "abc" once and not
    // an empty string after it.
    if (e && e != gm->lastMatch) {
      meter.Flush();
      gm->src = gm->lastMatch = e;
      return PushCaptures(&gm->ms, src, e);
    }
  }
  meter.Flush();
  return 0;
}

// Copies the text between escapes and expands each escape. For "<%1>" with the capture "ab" it
// adds "<", "ab" and, after the loop, ">". A lone '%' at the end meets the closing zero and
// raises.
void AddReplacementText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  size_t l = 0;
  const char* news = lua_tolstring(L, 3, &l);
  const char* p = nullptr;
  while ((p = static_cast<const char*>(std::memchr(news, kEscape, l))) != nullptr) {
    luaL_addlstring(b, news, static_cast<size_t>(p - news));
    p++;
    if (*p == kEscape) {
      luaL_addchar(b, *p);
    } else if (*p == '0') {
      luaL_addlstring(b, s, static_cast<size_t>(e - s));
    } else if (std::isdigit(Byte(*p))) {
      const char* cap = nullptr;
      const ptrdiff_t resl = static_cast<ptrdiff_t>(GetOneCapture(ms, *p - '1', s, e, &cap));
      if (resl == kCapPosition) {
        // GetOneCapture has left the position on the stack top, and this call takes it from there.
        luaL_addvalue(b);
      } else {
        luaL_addlstring(b, cap, static_cast<size_t>(resl));
      }
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", kEscape);
    }
    l -= static_cast<size_t>(p + 1 - news);
    news = p + 1;
  }
  luaL_addlstring(b, news, l);
}

// Returns whether a replacement was made. When the function or table gives nil or false, the
// matched text is kept and the result is false, though Gsub still counts the match.
bool AddValue(MatchState* ms, luaL_Buffer* b, const char* s, const char* e, int tr) {
  lua_State* L = ms->L;
  switch (tr) {
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = PushCaptures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE:
      PushOneCapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      AddReplacementText(ms, b, s, e);
      return true;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(b, s, static_cast<size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return true;
}

}  // namespace

int Find(lua_State* L) { return FindAux(L, true); }

int Match(lua_State* L) { return FindAux(L, false); }

int Gmatch(lua_State* L) {
  size_t ls = 0;
  size_t lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  size_t init = StartPosition(luaL_optinteger(L, 3, 1), ls) - 1;
  lua_settop(L, 2);  // the closure keeps both strings alive
  auto* gm = static_cast<GmatchState*>(lua_newuserdatauv(L, sizeof(GmatchState), 0));
  // Puts src beyond srcEnd, so the first step ends the iteration without a try.
  if (init > ls) init = ls + 1;
  PrepareState(&gm->ms, L, nullptr, s, ls, p, lp);
  gm->src = s + init;
  // A leading '^' is not removed here, so DoMatch treats it as an ordinary character.
  gm->p = p;
  gm->lastMatch = nullptr;
  lua_pushcclosure(L, GmatchStep, 3);
  return 1;
}

int Gsub(lua_State* L) {
  WorkMeter meter{L};
  size_t srcl = 0;
  size_t lp = 0;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastMatch = nullptr;
  const int tr = lua_type(L, 3);
  // A subject of n bytes has at most n + 1 matches, one at each position including the end, so the
  // default sets no real limit.
  const lua_Integer maxS = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
  const bool anchor = *p == '^';
  lua_Integer n = 0;
  bool changed = false;
  luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                   "string/function/table");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  MatchState ms;
  PrepareState(&ms, L, &meter, src, srcl, p, lp);
  while (n < maxS) {
    ms.level = 0;
    const char* e = DoMatch(&ms, src, p);
    // Without the second test, "%w*" on "abc" would match again, empty, at the end; with it the
    // loop stops after one replacement.
    if (e && e != lastMatch) {
      n++;
      changed = AddValue(&ms, &b, src, e, tr) || changed;
      src = lastMatch = e;
    } else if (src < ms.srcEnd) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  meter.Flush();
  // With no replacement made, the original string is returned and the copied bytes in the buffer
  // are dropped.
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, src, static_cast<size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

}  // namespace engine::pattern

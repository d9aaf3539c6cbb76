// KeepComputed: keeps the compiler from re-associating a value into a later expression. The
// table-driven scan loops (lazy DFA, one-pass) pick a row's base from the unit's class off the
// chain of dependent loads and index it with the state; left alone, the compiler adds the class
// to the state first, an add on that chain at every unit. Emits nothing.
#pragma once

namespace vantello::engine {

template <typename T>
inline void KeepComputed(T& value) {
#if defined(__GNUC__) || defined(__clang__)
    asm("" : "+r"(value));
#else
    (void)value;
#endif
}

}  // namespace vantello::engine

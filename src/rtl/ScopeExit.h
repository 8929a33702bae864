#pragma once
// Runs a call when a scope ends, on every way out:
//   TScopeExit restore{[&] { stream->SetPosition(saved); }};
// An exception of the call goes on to the caller, except while another one
// is already unwinding the scope: then it is dropped, the first error being
// the one to report (two at once would end the program).
#include <exception>
#include <utility>

template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F Call) : call_(std::move(Call)) {}
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == unwinding_) {
      call_();
      return;
    }
    try {
      call_();
    } catch (...) {
    }
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F call_;
  int unwinding_ = std::uncaught_exceptions();
};
template <class F>
TScopeExit(F) -> TScopeExit<F>;

// Gives a variable a value for the life of the scope and puts back the one
// it had, on every way out (a flag that says "inside this call"):
//   const TScopedValue busy{busy_, true};
template <class T>
class TScopedValue {
 public:
  template <class V>
  TScopedValue(T& Variable, V&& Value) : variable_(Variable), saved_(std::exchange(Variable, std::forward<V>(Value))) {}
  ~TScopedValue() { variable_ = std::move(saved_); }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

 private:
  T& variable_;
  T saved_;
};
template <class T, class V>
TScopedValue(T&, V&&) -> TScopedValue<T>;

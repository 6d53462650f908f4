#ifndef HUMIDGAS_TESTING_HOOK_SPY_H_
#define HUMIDGAS_TESTING_HOOK_SPY_H_

// Test support (test binaries only): a component that records the virtual
// operations it is asked, and can answer some of them itself.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "humidgas/core/gas.h"

namespace humidgas::internal {

/// One question a HookSpy was asked.
struct HookCall {
  std::string who;  ///< the spy's tag ("" for an untagged spy)
  std::string hook;
  std::vector<double> args;

  /// "who.hook(a,b)", or "hook(a,b)" untagged; arguments as a stream
  /// prints them (6 significant digits).
  std::string Text() const {
    std::ostringstream s;
    if (!who.empty()) s << who << '.';
    s << hook << '(';
    const char* sep = "";
    for (double a : args) {
      s << sep << a;
      sep = ",";
    }
    s << ')';
    return s.str();
  }
};

/// An answer in place of the spied class's own; nullopt leaves the call to it.
using HookAnswer = std::function<std::optional<double>(const HookCall&)>;

/// What one or more HookSpys record, in order, and how they answer.
struct HookLog {
  std::vector<HookCall> calls;
  /// The hooks recorded; empty records every one. Unrecorded calls are
  /// answered all the same.
  std::vector<std::string> watched;
  /// Answers in place of the spied class (empty: the class answers all).
  HookAnswer answer;

  HookLog() = default;
  explicit HookLog(std::vector<std::string> watch) : watched(std::move(watch)) {}

  bool Watches(const std::string& hook) const {
    return watched.empty() || std::find(watched.begin(), watched.end(), hook) != watched.end();
  }
  /// The hooks asked, in order; the specific heat asked for the dry carrier
  /// (a relative humidity of exactly 0) reads "CaloreSpecifico(dry)".
  std::vector<std::string> Hooks() const {
    std::vector<std::string> names;
    for (const HookCall& c : calls) {
      const bool dry = c.hook == "CaloreSpecifico" && c.args.size() == 3 && c.args[1] == 0;
      names.push_back(dry ? "CaloreSpecifico(dry)" : c.hook);
    }
    return names;
  }
  /// Every call as HookCall::Text.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const HookCall& c : calls) texts.push_back(c.Text());
    return texts;
  }
  /// How many times `hook` was asked (under any tag).
  int Count(const std::string& hook) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const HookCall& c) { return c.hook == hook; }));
  }
  /// The first argument of every call of `hook`, in order.
  std::vector<double> FirstArguments(const std::string& hook) const {
    std::vector<double> args;
    for (const HookCall& c : calls) {
      if (c.hook == hook && !c.args.empty()) args.push_back(c.args[0]);
    }
    return args;
  }
  void Clear() { calls.clear(); }
};

/// Answers the dry carrier's specific heat, CaloreSpecifico(t, 0, p), with `cp`.
inline HookAnswer DryCarrierSpecificHeat(double cp) {
  return [cp](const HookCall& c) -> std::optional<double> {
    if (c.hook == "CaloreSpecifico" && c.args[1] == 0) return cp;
    return std::nullopt;
  };
}
/// Answers PesoMolecolare with `weight`.
inline HookAnswer MolecularWeight(double weight) {
  return [weight](const HookCall& c) -> std::optional<double> {
    if (c.hook == "PesoMolecolare") return weight;
    return std::nullopt;
  };
}
/// Answers ClPresSat with `curve`.
inline HookAnswer SaturationCurve(std::function<double(double)> curve) {
  return [curve = std::move(curve)](const HookCall& c) -> std::optional<double> {
    if (c.hook == "ClPresSat") return curve(c.args[0]);
    return std::nullopt;
  };
}

/// A component of class Base that records in `log` every virtual operation
/// it is asked (Proprieta and the destructor aside) before answering it, as
/// `log.answer` says or as Base does. The record comes first, so a hook that
/// calls others is listed before them.
template <class Base>
class HookSpy : public Base {
 public:
  explicit HookSpy(HookLog& log, std::string who = {}) : log_(log), who_(std::move(who)) {}

  double PesoMolecolare() override {
    return Ask("PesoMolecolare", {}, [&] { return Base::PesoMolecolare(); });
  }
  double Conducivita(double t) override {
    return Ask("Conducivita", {t}, [&] { return Base::Conducivita(t); });
  }
  double CaloreSpecifico(double t, double ur, double p) override {
    return Ask("CaloreSpecifico", {t, ur, p}, [&] { return Base::CaloreSpecifico(t, ur, p); });
  }
  double Densita(double t, double ur, double p) override {
    return Ask("Densita", {t, ur, p}, [&] { return Base::Densita(t, ur, p); });
  }
  double Viscosita(double t, double ur) override {
    return Ask("Viscosita", {t, ur}, [&] { return Base::Viscosita(t, ur); });
  }
  double ClEntalpia1(double t, double xk, double p) override {
    return Ask("ClEntalpia1", {t, xk, p}, [&] { return Base::ClEntalpia1(t, xk, p); });
  }
  double ClPresSat(double t) override {
    return Ask("ClPresSat", {t}, [&] { return Base::ClPresSat(t); });
  }
  double ClTempSat(double ps) override {
    return Ask("ClTempSat", {ps}, [&] { return Base::ClTempSat(ps); });
  }
  double ClUmAss(double t, double ur, double p) override {
    return Ask("ClUmAss", {t, ur, p}, [&] { return Base::ClUmAss(t, ur, p); });
  }
  double ClTRug(double t, double h, double p) override {
    return Ask("ClTRug", {t, h, p}, [&] { return Base::ClTRug(t, h, p); });
  }
  double CaloreLatenteEvap() override {
    return Ask("CaloreLatenteEvap", {}, [&] { return Base::CaloreLatenteEvap(); });
  }
  double ClUm(double h, double t, double p) override {
    return Ask("ClUm", {h, t, p}, [&] { return Base::ClUm(h, t, p); });
  }
  double TempBoll() override {
    return Ask("TempBoll", {}, [&] { return Base::TempBoll(); });
  }
  double ClRappPesi() override {
    return Ask("ClRappPesi", {}, [&] { return Base::ClRappPesi(); });
  }

 private:
  template <class Own>
  double Ask(const char* hook, std::initializer_list<double> args, Own own) {
    HookCall call{who_, hook, args};
    if (log_.Watches(call.hook)) log_.calls.push_back(call);
    if (log_.answer) {
      if (const std::optional<double> a = log_.answer(call)) return *a;
    }
    return own();
  }

  HookLog& log_;
  std::string who_;
};

/// Holds the log of a LoggedSpy, so that it exists before the spy is built.
struct HookLogHolder {
  HookLog log;
};

/// A HookSpy of class Base with a log of its own, recording every hook:
/// LoggedSpy<CGas> air; air.ClTRug1(20, 50, 1); air.log.Hooks().
template <class Base>
class LoggedSpy : public HookLogHolder, public HookSpy<Base> {
 public:
  LoggedSpy() : HookSpy<Base>(HookLogHolder::log) {}
  LoggedSpy(const LoggedSpy&) = delete;
  LoggedSpy& operator=(const LoggedSpy&) = delete;
};

}  // namespace humidgas::internal

#endif  // HUMIDGAS_TESTING_HOOK_SPY_H_

// Local key/value registry: values, integer forms and change listeners.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Environment.h"
#include "foundation/LocalRegistry.h"

namespace {

// Drives a LocalRegistry through its string and integer accessors, its change listeners and its
// service slots. Watcher is the listener used here: each call is appended to calls as one string,
// and OnChange reads the store again while the notification is still running. The records
// therefore show the order, the existed flag and the value visible at that moment. OnChange uses
// store unchecked, so store must be set before the first Set reaches it.
struct Watcher {
  LocalRegistry* store = nullptr;
  std::vector<std::string> calls;
  std::function<void(const std::string&)> hook;
  void OnChange(int existed, const std::string& key) {
    calls.push_back(std::to_string(existed) + ":" + key + "=" + store->Get(key));
    // The hook runs after the record is pushed, so a nested Set made by the hook is recorded later
    // than the call that caused it.
    if (hook) hook(key);
  }
  void OnOther(int existed, const std::string& key) { calls.push_back("other:" + key); }
};

TEST(LocalRegistry, ValuesAndDefaults) {
  LocalRegistry store;
  EXPECT_FALSE(store.Has("FX.Volume"));
  EXPECT_EQ(store.Get("FX.Volume"), "");
  EXPECT_EQ(store.GetInt("FX.Volume"), 0);
  // An empty value still counts as present, so Has, not Get, tells a missing key from one set to
  // empty text.
  store.Set("Empty", "");
  EXPECT_TRUE(store.Has("Empty"));
  EXPECT_EQ(store.Get("Empty"), "");
  store.Set("FX.Volume", "100");
  store.Set("FX.Volume", "90");
  EXPECT_EQ(store.Get("FX.Volume"), "90");
  EXPECT_FALSE(store.Has("fx.volume"));
}

TEST(LocalRegistry, IntegerForms) {
  LocalRegistry store;
  store.SetInt("Neg", -5);
  EXPECT_EQ(store.Get("Neg"), "-5");
  EXPECT_EQ(store.GetInt("Neg"), -5);
  store.SetInt("Min", INT32_MIN);
  EXPECT_EQ(store.Get("Min"), "-2147483648");
  EXPECT_EQ(store.GetInt("Min"), INT32_MIN);
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"0x10", 16}, {"#ff", 255}, {"42", 42}, {"  7", 7}, {"12ab", 12}, {"abc", 0},
      {"4294967297", 1},  // cut to the low 32 bits
      {"0x80000000", INT32_MIN},
  };
  for (const auto& c : cases) {
    store.Set("V", c.text);
    EXPECT_EQ(store.GetInt("V"), c.value) << c.text;
  }
}

TEST(LocalRegistry, ListenersHearEverySetWithExistedAndCanReadTheNewValue) {
  LocalRegistry store;
  Watcher w, v;
  w.store = v.store = &store;
  store.AddListener(RegistryCallback(&w, &Watcher::OnChange));
  store.AddListener(RegistryCallback(&w, &Watcher::OnChange));  // kept once
  store.AddListener(RegistryCallback(&w, &Watcher::OnOther));   // another function: a second entry
  store.AddListener(RegistryCallback(&v, &Watcher::OnChange));
  store.AddListener(RegistryCallback());  // never called
  store.Set("Music.Volume", "80");
  // Setting an equal value still notifies, this time with existed 1.
  store.Set("Music.Volume", "80");
  store.SetInt("Music.Volume", 60);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"0:Music.Volume=80", "other:Music.Volume", "1:Music.Volume=80",
                                               "other:Music.Volume", "1:Music.Volume=60", "other:Music.Volume"}));
  EXPECT_EQ(v.calls, (std::vector<std::string>{"0:Music.Volume=80", "1:Music.Volume=80", "1:Music.Volume=60"}));
}

TEST(LocalRegistry, ListenerMaySetKeysAndAddListenersFromItsCall) {
  LocalRegistry store;
  Watcher w, late;
  w.store = late.store = &store;
  w.hook = [&](const std::string& key) {
    // The key test ends the recursion: the nested Set of Derived runs this hook again with a key
    // that does not match.
    if (key == "GUI.Language") store.Set("Derived", "yes");
    // Grows the list while it is walked; the new entry is reached by this walk.
    store.AddListener(RegistryCallback(&late, &Watcher::OnChange));
  };
  store.AddListener(RegistryCallback(&w, &Watcher::OnChange));
  // The hook's nested Set calls w, whose hook adds late, and the nested walk goes on to late
  // before the outer one resumes. That is why late hears Derived first. The add made back in the
  // outer call is a duplicate and changes nothing.
  store.SetInt("GUI.Language", 2);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"0:GUI.Language=2", "0:Derived=yes"}));
  EXPECT_EQ(late.calls, (std::vector<std::string>{"0:Derived=yes", "0:GUI.Language=2"}));
}

TEST(LocalRegistry, IsAServiceWithDefaultSlots) {
  Zor::Service::Environment env;
  LocalRegistry store;
  env.SetService("GlobalRegistry", &store);
  EXPECT_EQ(store.GetEnvironment(), &env);
  EXPECT_FALSE(store.OnNotify("x.y", nullptr));
  env.RemoveService("GlobalRegistry");
  EXPECT_EQ(store.GetEnvironment(), nullptr);
}

}  // namespace

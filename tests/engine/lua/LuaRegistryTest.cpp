/*
 * Binds a small set of C++ classes, an enum and static functions, then drives them from Lua to
 * check conversion, overload choice, inheritance, ownership and declared limits.
 * BindRegistryTestClasses is the one source of these bindings: the fixture passes it to the state
 * under test, and the describing tests run it on a registry of their own. Scripts assert on the
 * results, while refused calls go through Fail, whose text is compared with the expected message.
 * Some natives keep counters, so a test can tell whether a refused call reached them.
 */
#include "engine/lua/LuaRegistry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LuaTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "engine/lua/EngineBindings.h"
#include "engine/lua/LuaBinder.h"
#include "engine/lua/LuaTimers.h"
#include "engine/lua/LuaWholeNumber.h"

namespace {

using engine::LuaValue;
using engine::Vector3;

// The values leave a gap on purpose of the checks: the description must print Mood.Angry as 7, its
// value, not its position.
enum class Mood { Calm = 1, Angry = 7 };

// The destructor counts into a static shared by the whole hierarchy, so a freed Dog counts as
// well. A test that reads deaths resets it first, since objects of earlier tests were counted too.
class Animal : public std::enable_shared_from_this<Animal> {
 public:
  explicit Animal(std::string name) : name_(std::move(name)) {}
  virtual ~Animal() { ++deaths; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  virtual std::string Speak() const { return name_ + " makes a sound"; }
  int legs = 4;
  Mood mood = Mood::Calm;
  static inline int deaths = 0;

 private:
  std::string name_;
};

// Speak is bound on Animal alone, so hearing a bark proves virtual dispatch. Fetch is bound on Dog
// alone, so reaching it proves that the script got the dynamic type.
class Dog : public Animal {
 public:
  using Animal::Animal;
  std::string Speak() const override { return name() + " barks"; }
  std::string Fetch(int times) const { return name() + " fetches " + std::to_string(times); }
};

// A class seen only through a base pointer: pushed as Animal, it still reaches scripts as a Dog.
std::shared_ptr<Animal> MakeHiddenDog() { return std::make_shared<Dog>("hidden"); }

// Fire returns the running total, not the shots of this call: Fire(2) then Fire(3) answer 2 and 5.
// The total also reveals whether a refused call got through.
class Turret : public engine::Behaviour {
 public:
  float range = 5;
  int Fire(int shots) { return fired += shots; }
  int fired = 0;
};

// A component type no binder names.
class Unbound : public engine::Behaviour {};

// Weak, so that it observes the object without owning it: once Lua lets go, expired() turns true.
std::weak_ptr<Animal> gKept;

// Range, Length and Cap apply to the member declared just before them. Their first number counts
// the parameters a script passes, without the receiver, whereas error messages count the receiver
// as #1: Range(1, 1, 8) on Aim limits shots, which an error calls argument #2. Static functions
// have no receiver, so there both numbers agree.
void BindRegistryTestClasses(engine::LuaRegistry& r) {
  r.BindEnum<Mood>("Mood").Field("Calm", Mood::Calm).Field("Angry", Mood::Angry);
  // The Echo overloads differ in count or in Lua type, and each answer names the overload that
  // ran. The getter of loud has no setter beside it, which makes the property read-only.
  r.BindClass<Animal>("Zoo.Animal")
      .Constructor<std::string>()
      .Property("name", &Animal::name, &Animal::SetName)
      .Property("legs", &Animal::legs, &Animal::legs)
      .Property("mood", &Animal::mood, &Animal::mood)
      .Property("loud", [](const Animal& a) { return a.Speak() + "!"; })
      .Method("Speak", &Animal::Speak)
      .Method("Echo", [](const Animal&) { return std::string("none"); })
      .Method("Echo", [](const Animal&, double n) { return "number " + std::to_string(static_cast<int>(n)); })
      .Method("Echo", [](const Animal&, const std::string& s) { return "string " + s; })
      .Method("Echo", [](const Animal&, const Vector3& v) { return "vector " + std::to_string(static_cast<int>(v.y)); })
      .Method("Echo", [](const Animal&, const Animal& other) { return "animal " + other.name(); })
      .Static("Describe", [](const Animal* a) { return a ? a->Speak() : std::string("nobody"); })
      .Static("Keep", [](std::shared_ptr<Animal> a) { gKept = a; })
      .Static("Hidden", &MakeHiddenDog)
      .Field("KINGDOM", "animalia")
      .Field("MAX_LEGS", 8)
      .StaticProperty("deaths", [] { return Animal::deaths; });
  // Naming Animal as the base gives Dog its members and statics, and lets a Dog pass where an
  // Animal is expected.
  r.BindClass<Dog, Animal>("Zoo.Dog")
      .Constructor<std::string>()
      .Method("Fetch", &Dog::Fetch)
      .Static("OnlyDogs", [](const Dog& d) { return d.name(); });
  // range is limited as a property and as a parameter of Aim, with different bounds: 0..100 for
  // the one, 0.5..100 for the other.
  r.BindClass<Turret, engine::Behaviour>("Turret")
      .Property("range", &Turret::range, &Turret::range)
      .Range(1, 0, 100)
      .Method("Fire", &Turret::Fire)
      .Method("Aim", [](Turret& t, int shots, float range) { return t.Fire(shots) + static_cast<int>(range); })
      .Range(1, 1, 8)
      .Range(2, 0.5, 100)
      .Cap("at most 8 shots a frame");
  // A LuaState parameter is filled in by the binder and takes no script argument, so Timers is
  // called, and described, with none. Pick has two numeric overloads to tell whole numbers from
  // the rest.
  r.BindStatic("Calc")
      .Function("Sum", [](const std::vector<int>& xs) {
        int s = 0;
        for (int x : xs) s += x;
        return s;
      })
      .Function("Range", [](int n) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back("#" + std::to_string(i));
        return out;
      })
      .Function("Int", [](int x) { return x; })
      .Function("Byte", [](uint8_t x) { return static_cast<int>(x); })
      .Function("Len", [](std::string_view s) { return s.size(); })
      .Function("Timers", [](engine::LuaState& state) { return state.timers().count(); })
      .Function("Angry", [](Mood m) { return m == Mood::Angry; })
      .Function("Big", [](int64_t x) { return static_cast<double>(x); })
      .Function("Words", [](const std::vector<std::string>& words, std::string_view tag) {
        // The sum mixes items and bytes, so one number checks both arguments: three words and a
        // four-byte tag give 7.
        return static_cast<int>(words.size() + tag.size());
      })
      .Length(1, 3)
      .Length(2, 4)
      .Function("Pick", [](engine::LuaWholeNumber n) { return "whole " + std::to_string(n.value); })
      .Function("Pick", [](double) { return std::string("number"); });
  // Members added to a class of the engine's set.
  r.ExtendClass<Vector3>().Method("Twice", [](const Vector3& v) { return v * 2.0f; });
}

class LuaRegistryTest : public vtest::LuaTest {
 protected:
  // Set in the constructor because gtest runs it before SetUp.
  LuaRegistryTest() { extraBinders_ = {&BindRegistryTestClasses}; }
};

TEST_F(LuaRegistryTest, PropertiesMethodsAndStatics) {
  // Unknown members behave differently by direction: reading one gives nil, as on a plain table,
  // while writing one on an object raises an error. The class table itself accepts new keys.
  Run(R"lua(
    local a = Zoo.Animal.New("Rex")
    assert(a.name == "Rex" and a.legs == 4 and a:Speak() == "Rex makes a sound")
    a.name = "Max"
    a.legs = 3
    assert(a.name == "Max" and a.legs == 3 and a.loud == "Max makes a sound!")
    assert(a.mood == Mood.Calm)
    a.mood = Mood.Angry
    assert(Calc.Angry(a.mood))
    assert(Zoo.Animal.KINGDOM == "animalia" and Zoo.Animal.MAX_LEGS == 8)
    assert(Zoo.Animal.Describe(a) == "Max makes a sound" and Zoo.Animal.Describe(nil) == "nobody")
    assert(Zoo.Animal("Call").name == "Call", "the class table is callable as a constructor")
    assert(a.nothing == nil, "unknown members read as nil")
  )lua");
  EXPECT_NE(Fail("local a = Zoo.Animal.New('x') a.loud = 1").find("Zoo.Animal.loud is read-only"), std::string::npos);
  EXPECT_NE(Fail("local a = Zoo.Animal.New('x') a.wings = 2").find("Zoo.Animal has no member 'wings'"),
            std::string::npos);
  EXPECT_NE(Fail("Zoo.Animal.deaths = 1").find("read-only"), std::string::npos);
  // Class tables may be extended by scripts.
  Run("function Zoo.Animal.Extra() return 1 end assert(Zoo.Animal.Extra() == 1)");
}

TEST_F(LuaRegistryTest, OverloadsAreChosenByCountThenLuaType) {
  // Lua would turn 3 into a string, yet the number overload must win, since the choice goes by the
  // argument's actual type. The Dog matches the Animal overload through its base.
  Run(R"lua(
    local a = Zoo.Animal.New("A")
    assert(a:Echo() == "none")
    assert(a:Echo(3) == "number 3")
    assert(a:Echo("s") == "string s")
    assert(a:Echo(Vector3.New(0, 9, 0)) == "vector 9")
    assert(a:Echo(Zoo.Dog.New("D")) == "animal D")
  )lua");
  // A boolean fits none of the five, and the error lists the candidates with their signatures.
  const std::string message = Fail("Zoo.Animal.New('A'):Echo(true)");
  EXPECT_NE(message.find("no overload of 'Zoo.Animal:Echo' takes (boolean)"), std::string::npos) << message;
  EXPECT_NE(message.find("(Vector3) -> string"), std::string::npos) << message;
}

TEST_F(LuaRegistryTest, InheritanceAndIsAChecks) {
  Run(R"lua(
    local d = Zoo.Dog.New("Rex")
    assert(d:Speak() == "Rex barks", "virtual dispatch through the base's method")
    assert(d:Fetch(2) == "Rex fetches 2" and d.legs == 4)
    assert(Zoo.Animal.Describe(d) == "Rex barks", "a Dog passes where an Animal is expected")
    assert(Zoo.Dog.Describe(d) == "Rex barks", "statics are inherited")
    assert(Zoo.Dog.OnlyDogs(d) == "Rex")
    local h = Zoo.Animal.Hidden()
    assert(h:Fetch(1) == "hidden fetches 1", "the dynamic type is found through the base pointer")
  )lua");
  const std::string message = Fail("Zoo.Dog.OnlyDogs(Zoo.Animal.New('cat'))");
  EXPECT_NE(message.find("bad argument #1 to 'Zoo.Dog.OnlyDogs' (Zoo.Dog expected, got Zoo.Animal)"),
            std::string::npos)
      << message;
  // The lookup of Fetch on a plain Animal gives nil, so this error is Lua's own for calling nil,
  // not one of the binder's.
  EXPECT_NE(Fail("Zoo.Animal.New('cat'):Fetch(1)").find("attempt to call method 'Fetch'"), std::string::npos);
}

TEST_F(LuaRegistryTest, ClientObjectsShareOwnershipAndIdentity) {
  // Needed because the count is static and runs on across tests.
  Animal::deaths = 0;
  Run(R"lua(
    kept = Zoo.Animal.New("kept")
    Zoo.Animal.Keep(kept)
    local d = Zoo.Dog.New("temp")
    d = nil
  )lua");
  ASSERT_FALSE(gKept.expired());
  EXPECT_EQ(gKept.lock()->name(), "kept");
  // The object goes back in from C++ while its first userdata is still alive, so the state has to
  // find that one again instead of making a second.
  lua().SetGlobal("again", LuaValue::FromShared(gKept.lock()));
  EXPECT_TRUE(Run("return again == kept").AsBool()) << "the same object is the same userdata";
  // Only the Dog is unreachable here; the other object still has the globals kept and again, so
  // the count is 1.
  Run("collectgarbage('collect')");
  EXPECT_EQ(Animal::deaths, 1) << "the dropped Dog is freed by the collector";
  // Both globals name one userdata, and that holds the last shared ownership. Clearing only one
  // would keep the object alive.
  Run("kept = nil again = nil collectgarbage('collect')");
  EXPECT_TRUE(gKept.expired());
}

TEST_F(LuaRegistryTest, EngineSubclassesSeeTheirBases) {
  engine::GameObject* go = engine::GameObject::Create("turret");
  Turret* turret = go->AddComponent<Turret>();
  lua().SetGlobal("t", turret);
  // enabled and gameObject are not bound on Turret; they come from its engine bases.
  Run(R"lua(
    assert(t:Fire(2) == 2 and t:Fire(3) == 5)
    t.range = 9
    t.enabled = false
    assert(t.gameObject.name == "turret")
  )lua");
  EXPECT_FLOAT_EQ(turret->range, 9);
  EXPECT_FALSE(turret->enabled());
}

TEST_F(LuaRegistryTest, ContainersNumbersAndInjectedState) {
  // Integers are cut toward zero first and compared with the range afterwards: 2147483647.9
  // becomes the largest int and passes, and -0.5 becomes 0, which a byte holds. 2^53 and -2^63 are
  // exact as doubles, so they survive the round trip. A nil list counts as empty, and a string's
  // length includes its zero bytes. Pick takes the whole-number overload only for integral values
  // within 32 bits, so 3.5, NaN and 2^31 fall to the other one.
  Run(R"lua(
    assert(Calc.Sum({1, 2, 3}) == 6 and Calc.Sum(nil) == 0)
    local r = Calc.Range(3)
    assert(#r == 3 and r[1] == "#0" and r[3] == "#2")
    assert(Calc.Int(3.9) == 3 and Calc.Int(-3.9) == -3)
    assert(Calc.Int(2147483647.9) == 2147483647 and Calc.Int(-2147483648.9) == -2147483648)
    assert(Calc.Byte(255.5) == 255 and Calc.Byte(-0.5) == 0)
    assert(Calc.Big(2^53) == 2^53 and Calc.Big(-2^63) == -2^63)
    assert(Calc.Len("a\0b") == 3 and Calc.Len(12) == 2)
    assert(Calc.Timers() == 0)
    assert(Calc.Pick(3) == "whole 3" and Calc.Pick(-2^31) == "whole -2147483648")
    for _, n in ipairs({3.5, 0/0, 1/0, -1/0, 2^31, -2^31 - 1}) do assert(Calc.Pick(n) == "number", n) end
    assert(Vector3.New(1, 2, 3):Twice().y == 4)
    LuaTimer.Add(100, 0, function() end)
    assert(Calc.Timers() == 1)
  )lua");
  EXPECT_NE(Fail("Calc.Sum({1, 'x'})").find("integer expected, got string"), std::string::npos);
}

// An integer parameter takes only numbers its type holds: NaN, infinities and values outside it are refused
// with an error naming the argument, never saturated or converted undefined.
TEST_F(LuaRegistryTest, IntegersOutsideTheirTypeAreRefused) {
  // Each value lies outside after cutting, too: -1 stays -1, unlike the -0.5 that a byte accepts.
  // 2^63 is one more than the largest int64_t. Enums are held to their underlying type, so
  // Angry(2^40) is refused as well.
  for (const char* call : {"Calc.Int(0/0)", "Calc.Int(math.huge)", "Calc.Int(-math.huge)", "Calc.Int(2^31)",
                           "Calc.Int(-2^31 - 1)", "Calc.Int(1e30)", "Calc.Byte(256)", "Calc.Byte(-1)",
                           "Calc.Big(2^63)", "Calc.Big(0/0)", "Calc.Angry(2^40)"}) {
    const std::string error = Fail(call);
    EXPECT_NE(error.find("(number out of range)"), std::string::npos) << call << ": " << error;
    EXPECT_NE(error.find("bad argument #1 to 'Calc."), std::string::npos) << call << ": " << error;
  }
  engine::GameObject* go = engine::GameObject::Create("turret");
  lua().SetGlobal("t", go->AddComponent<Turret>());
  EXPECT_NE(Fail("t:Fire(2^32)").find("bad argument #2 to 'Turret:Fire' (number out of range)"), std::string::npos);
  // For a list the message names both the argument and the item, counted from 1 as in Lua.
  EXPECT_NE(Fail("Calc.Sum({1, 0/0})").find("bad argument #1 to 'Calc.Sum' (item 2: number out of range)"),
            std::string::npos);
}

// Declared caps are checked before the native runs: a refused value changes nothing; the caps are described.
TEST_F(LuaRegistryTest, DeclaredLimitsRefuseBeforeTheCall) {
  engine::GameObject* go = engine::GameObject::Create("turret");
  Turret* turret = go->AddComponent<Turret>();
  lua().SetGlobal("t", turret);
  // Aim adds the running total to the range cut to an int: 8 + 100 is 108, then 9 + 0 is 9. This
  // leaves fired at 9, the value that must still stand after the refusals below.
  Run("assert(t:Aim(8, 100) == 108 and t:Aim(1, 0.5) == 9)");
  struct Case {
    const char* code;
    const char* error;
  };
  // Both ends are tried where a mistake would show: 0 and 9 around 1..8, and NaN, which compares
  // false with every bound and so slips past a check written as "below or above". A property's
  // value counts as argument #2, after the object.
  for (const Case& c : {
           Case{"t:Aim(9, 1)", "bad argument #2 to 'Turret:Aim' (number out of range: integer 1..8)"},
           Case{"t:Aim(0, 1)", "bad argument #2 to 'Turret:Aim' (number out of range: integer 1..8)"},
           Case{"t:Aim(1, 0/0)", "bad argument #3 to 'Turret:Aim' (number out of range: number 0.5..100)"},
           Case{"t:Aim(1, 0.25)", "bad argument #3 to 'Turret:Aim' (number out of range: number 0.5..100)"},
           Case{"t.range = -1", "bad argument #2 to 'Turret.range' (number out of range: number 0..100)"},
           Case{"t.range = 0/0", "bad argument #2 to 'Turret.range' (number out of range: number 0..100)"},
           Case{"Calc.Words({'a', 'b', 'c', 'd'}, '')", "bad argument #1 to 'Calc.Words' (table of more than 3 items)"},
           Case{"Calc.Words({}, 'abcde')", "bad argument #2 to 'Calc.Words' (string of more than 4 bytes)"},
       }) {
    const std::string error = Fail(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
  }
  EXPECT_EQ(turret->fired, 9) << "a refused call does not reach the native";
  EXPECT_FLOAT_EQ(turret->range, 5);
  // The bounds belong to the range: 100, three items and four bytes all pass.
  Run("t.range = 100 assert(Calc.Words({'a', 'b', 'c'}, 'abcd') == 7)");
  EXPECT_FLOAT_EQ(turret->range, 100);

  // Describing needs no Lua state, so a fresh registry is enough. The engine's classes go in
  // first, because the test classes derive from Behaviour and extend Vector3.
  engine::LuaRegistry r;
  engine::EngineBindings::Register(r);
  r.SetCurrentSet(engine::LuaBindingSet::Client);
  BindRegistryTestClasses(r);
  const std::string text = r.Describe(engine::LuaBindingSet::Client);
  for (const char* line : {
           "- method `Turret:Aim(integer 1..8, number 0.5..100) -> integer` — at most 8 shots a frame",
           "- property `Turret.range: number` (read-write, 0..100)",
           "- function `Calc.Words(string[] of at most 3 items, string of at most 4 bytes) -> integer`",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// A list's length is what its table claims, which a few keys far apart can make huge: a claim past the cap
// is refused before anything is allocated or walked.
TEST_F(LuaRegistryTest, ListsLongerThanTheCapAreRefused) {
  // A table whose array part is full and whose hash part holds keys 17, 34, 68, ...: its length is the last.
  const std::string error = Fail(R"lua(
    local parts = {}
    for i = 1, 16 do parts[#parts + 1] = "1" end
    for i = 1, 40 do parts[#parts + 1] = "x" .. i .. " = 1" end
    local t = loadstring("return {" .. table.concat(parts, ",") .. "}")()
    for i = 1, 40 do t["x" .. i] = nil end
    local k = 17
    while k < 2^30 do t[k] = 1 k = k * 2 end
    assert(#t > 2^28, #t)
    Calc.Sum(t)
  )lua");
  // Doubling 17 while it stays below 2^30 ends at 17 * 2^25 = 570425344, so the table claims that
  // many items while holding only a few dozen. The cap is 2^20 = 1048576.
  EXPECT_NE(error.find("bad argument #1 to 'Calc.Sum' (integer[] of at most 1048576 items expected"),
            std::string::npos)
      << error;
}

TEST(LuaRegistryDescribe, ListsMembersAndRefusesDuplicates) {
  engine::LuaRegistry r;
  engine::EngineBindings::Register(r);
  // Whatever is bound from here on belongs to the Client set; the lines further down check that
  // the Engine set's text shows none of it.
  r.SetCurrentSet(engine::LuaBindingSet::Client);
  BindRegistryTestClasses(r);
  engine::LogCapture log;
  // The capture starts after the first binding, so the message can only come from this second one.
  r.BindStatic("Calc");
  EXPECT_TRUE(log.Contains("'Calc' is registered twice"));
  const std::string text = r.Describe(engine::LuaBindingSet::Client);
  for (const char* line : {
           "### Zoo.Dog : Zoo.Animal (client object)",
           "- method `Zoo.Animal:Echo(Vector3) -> string`",
           "- method `Zoo.Dog:Fetch(integer) -> string`",
           "- property `Zoo.Animal.name: string` (read-write)",
           "- property `Zoo.Animal.loud: string` (read-only)",
           "- static property `Zoo.Animal.deaths: integer` (read-only)",
           "- constructor `Zoo.Animal.New(string) -> Zoo.Animal`",
           "- field `Zoo.Animal.KINGDOM = \"animalia\"`",
           "- field `Mood.Angry = 7`",
           "- function `Calc.Sum(integer[]) -> integer`",
           "- function `Calc.Timers() -> integer`",
           "- function `Calc.Angry(Mood) -> boolean`",
           "- function `Calc.Pick(integer) -> string`",
           "### Vector3 (value type, extended)",
           "- method `Vector3:Twice() -> Vector3`",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_EQ(r.Describe(engine::LuaBindingSet::Toolkit), "");
  EXPECT_EQ(r.Describe(engine::LuaBindingSet::Engine).find("Zoo."), std::string::npos);
  // Vector3 belongs to the engine's set, but a member added to it is listed under the set that
  // added it.
  EXPECT_EQ(r.Describe(engine::LuaBindingSet::Engine).find("Twice"), std::string::npos);
  // Extending a type nobody bound adds nothing anywhere.
  r.ExtendClass<Unbound>().Method("Lost", [](const Unbound&) { return 0; });
  // The refusal is logged and the builder stays usable, so the chained Method call is harmless and
  // adds nothing.
  EXPECT_TRUE(log.Contains("cannot add members"));
  EXPECT_EQ(r.Describe(engine::LuaBindingSet::Client).find("Lost"), std::string::npos);
}

}  // namespace

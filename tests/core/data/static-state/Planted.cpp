// Planted objects with static storage for core_static_state_finds_planted_faults:
// the check must name every one of them as not listed, whatever the shape of
// its name or where it is declared.
#include <string>

static int counter = 0;                 // file scope, a plain lower-case name
static std::string lastname;            // file scope, with a constructor
namespace {
int planted_in_anonymous = 0;           // anonymous namespace
}
namespace planted {
int Shared = 0;                         // named namespace, external
struct Holder {
  static int count;                     // class member
};
int Holder::count = 0;
}  // namespace planted

__attribute__((visibility("default"))) int PlantedTouch(const char* text) {
  static int calls = 0;                 // function-local
  lastname = text;
  return ++counter + ++planted_in_anonymous + ++planted::Shared + ++planted::Holder::count + ++calls;
}

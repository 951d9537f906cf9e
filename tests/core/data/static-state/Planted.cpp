// Planted objects with static storage for core_static_state_finds_planted_faults:
// the check must name every one of them as not listed, whatever the shape of
// its name or where it is declared.
#include <string>

static int counter = 0;                 // file scope, a plain lower-case name
static std::string lastname;            // file scope, with a constructor
static int kRetries = 3;                // named like a constant, but written
static const char* lastError = "";      // a pointer to constant text, itself written
namespace {
int planted_in_anonymous = 0;           // anonymous namespace
}
namespace n {
int _Counter = 0;                       // named like a reserved word
}
namespace planted {
int Shared = 0;                         // named namespace, external
int g_presenter = 0;                    // the short name of a listed object
struct Holder {
  static int count;                     // class member
};
int Holder::count = 0;
thread_local int depth = 0;             // one per thread
}  // namespace planted

__attribute__((visibility("default"))) int PlantedTouch(const char* text) {
  static int calls = 0;                 // function-local
  lastname = text;
  lastError = text;
  kRetries = kRetries > 0 ? kRetries - 1 : 0;
  return ++counter + ++planted_in_anonymous + ++planted::Shared + ++planted::Holder::count + ++calls +
         ++n::_Counter + ++planted::g_presenter + ++planted::depth + kRetries;
}

// Instantiates the engine's templates that plain engine sources do not
// (routines, field tables), so the browser toolchain check covers them.
#include "platform/component.h"
#include "platform/routine.h"

namespace {

struct Probe : lk::Component {
    LK_COMPONENT(Probe)
public:
    int n = 0;
    std::vector<lk::NodeRef> refs;
    lk::ComponentRef<Probe> self;
    void tick() { ++n; }
    static void describe(lk::Fields<Probe>& f) {
        f.field("n", &Probe::n);
        f.field("refs", &Probe::refs);
        f.field("self", &Probe::self);
        f.method("tick", &Probe::tick);
    }
    lk::Routine run(lk::Async<int> value) {
        co_await lk::wait_seconds(0.5);
        co_await lk::next_frame();
        n += co_await value;
    }
};

}  // namespace

const lk::ComponentClass& wasm_probe_class() { return lk::class_of<Probe>(); }

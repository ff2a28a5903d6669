#pragma once
// Timed routines: C++20 coroutines started on a component.
//
//   cb::Routine tick(float pace) {
//       co_await cb::WaitSeconds(pace);   // scaled seconds; time scale 0 holds it
//       co_await cb::NextFrame();
//   }
//   startRoutine(tick(0.1f));             // runs at once up to its first wait
//
// A routine ends when its component's object is deactivated or its scene is left.
#include <coroutine>
#include <exception>
#include <utility>

namespace cb {

class Routine {
public:
    struct promise_type {
        double wakeTime = 0.0;
        bool waitFrame = false;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Set by the scheduler while it resumes a routine, so awaiters know the current time.
double routineNow();

class WaitSeconds {
public:
    explicit WaitSeconds(double seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitFrame = false;
        h.promise().wakeTime = routineNow() + seconds_;
    }
    void await_resume() const noexcept {}

private:
    double seconds_;
};

class NextFrame {
public:
    NextFrame() = default;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waitFrame = true; }
    void await_resume() const noexcept {}
};

}  // namespace cb

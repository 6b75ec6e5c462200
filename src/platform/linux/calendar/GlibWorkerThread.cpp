#include "platform/linux/calendar/GlibWorkerThread.h"

#include <glib.h>
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace tarvello::platform {

namespace {

gboolean runBlock(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void dropBlock(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

} // namespace

GlibWorkerThread::GlibWorkerThread(std::string name)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
    std::promise<void> running;
    auto started = running.get_future();
    thread_ = std::thread([this, name = std::move(name), &running] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        g_main_context_push_thread_default(context_);
        running.set_value();
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
    started.wait();
}

GlibWorkerThread::~GlibWorkerThread() {
    post([loop = loop_] { g_main_loop_quit(loop); });
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void GlibWorkerThread::post(std::function<void()> block) {
    auto* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runBlock, new std::function<void()>(std::move(block)), dropBlock);
    g_source_attach(source, context_);
    g_source_unref(source);
}

bool GlibWorkerThread::call(std::function<void()> block, double seconds) {
    if (isCurrent()) {
        block();
        return true;
    }
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    post([state, block = std::move(block)] {
        block();
        std::lock_guard lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
    std::unique_lock lock(state->mutex);
    return state->ended.wait_for(lock, std::chrono::duration<double>(seconds),
                                 [&] { return state->done; });
}

bool GlibWorkerThread::isCurrent() const {
    return std::this_thread::get_id() == thread_.get_id();
}

} // namespace tarvello::platform

#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <typeinfo>
#include <utility>

namespace tarvello::platform {

// Told of the functor a named single-shot timer runs as it starts, and null as it ends, as the
// stall watchdog is told of main-queue tasks: the toolkit's own single-shot timer says only its
// class. Main thread.
void setSingleShotObserver(std::function<void(const std::type_info*)> observer);
void observeSingleShot(const std::type_info* functor);

// `functor` told to the observer by its type while it runs.
template <class Functor>
auto namedTimerWork(Functor functor) {
    return [functor = std::move(functor)]() mutable {
        observeSingleShot(&typeid(Functor));
        functor();
        observeSingleShot(nullptr);
    };
}

// QTimer::singleShot whose work the stall watchdog names by the functor's type, whose name says
// where it was posted.
template <class Functor>
void singleShot(int milliseconds, const QObject* context, Functor functor) {
    QTimer::singleShot(milliseconds, context, namedTimerWork(std::move(functor)));
}

// The same for each timeout of a repeating timer: an unowned timer is otherwise said only as
// "QTimer".
template <class Functor>
QMetaObject::Connection onTimeout(const QTimer& timer, const QObject* context, Functor functor) {
    return QObject::connect(&timer, &QTimer::timeout, context, namedTimerWork(std::move(functor)));
}

} // namespace tarvello::platform

// ButtonExtension: binds a button's click to a handler with a fixed
// argument, captured when the listener is added (the completion screen's
// game buttons pass their index). ButtonExtension1 offers the same under
// another name.
#pragma once

#include <functional>
#include <utility>

#include "platform/input/button.h"

class ButtonExtension {
public:
    template <class T>
    static void AddEventListener(lk::Button& button, T param, std::function<void(T)> handler) {
        button.add_listener([param = std::move(param), handler = std::move(handler)] { handler(param); });
    }
};

class ButtonExtension1 {
public:
    template <class T>
    static void AddEventListener1(lk::Button& button, T param, std::function<void(T)> handler) {
        ButtonExtension::AddEventListener(button, std::move(param), std::move(handler));
    }
};

/*
 * Registers the most recently constructed Application as the process-wide instance, without owning
 * it.
 */
#include "engine/core/Application.h"

namespace engine {

Application* Application::s_instance = nullptr;

Application::Application() { s_instance = this; }

Application::~Application() {
    // Destroying an older object leaves a newer one registered.
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance() { return s_instance; }

} // namespace engine

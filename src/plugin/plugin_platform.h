// Everything the plug-in object reaches outside itself.
#pragma once

#include "platform/file_system.h"
#include "platform/message_box.h"
#include "platform/registry_api.h"
#include "platform/script_engine.h"
#include "platform/window_messages.h"
#include "scriptobjects/script_object_factory.h"

namespace tessarin {

// Owns nothing: what the references name must outlive the PlugCore that keeps a copy. Reference
// members must all be bound at creation and rule out assignment.
struct PluginPlatform {
    ScriptEngineFactory& engines;
    MessageBoxes& boxes;
    RegistryApi& registry;
    WindowMessages& windows;
    FileSystem& files;
    CodePage& codePage;
    ScriptObjectFactory& objects;
};

}  // namespace tessarin

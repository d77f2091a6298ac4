// Everything the game uses from the engine layer.
//
// Two rules hold for all of it:
//
// Ownership. Objects are reference counted (engine/base/Ref.h). create() hands back an object the
// autorelease pool owns until the end of the frame; the node tree owns its children. Whatever else
// keeps an object past the frame holds it in a RefPtr<T>, which retains on copy and releases when it
// goes; nothing calls retain() or release() by hand outside the reference-counting code itself. A plain
// pointer to a node is a pointer into the tree, valid while the node is in it.
//
// Missing art. A picture that is missing, unreadable or undecodable is an empty sprite: a valid node of
// size 0 that draws nothing and is hit only at its very position, never null. The failure is one error
// line in the log (the texture cache's "image not found: <name>", "image unreadable: <path>" or
// "image undecodable: <path> (<why>)"), said once. An empty file name asks for no picture: an empty
// sprite and no line. Callers never test a sprite for null.
#pragma once

#include "engine/actions/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Settings.h"
#include "engine/base/Types.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/TextureCache.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SkeletonAnimation.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UI.h"

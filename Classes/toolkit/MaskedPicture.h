// The decorating tables' pictures of the cake: the parts of the cake drawn where they stand, clipped by
// the cake's outline, written as a window-sized PNG in the writable folder (transparent around the
// cake). The cream table writes the placed decoratives ("my_cakemacker.png"), the sticker table the
// dressed cake ("my_cake.png"); one routine for both.
//
// Depends on the engine (render targets, sprites, blend functions, file utilities, the log).
#pragma once

#include "engine/Engine.h"

#include <string>
#include <vector>

// `image` drawn through the alpha of `mask`: a new sprite the size of the mask, standing where the mask
// stands (the image moved by `offsetX` to the left and `offsetY` up first). The mask writes colour and
// alpha, sampled without blurring its edge; the image is weighted by the alpha it left. Both inputs go
// back to their places, keeping the blend settings the masking needs. Null (logged) when the mask has no
// size (its art is missing); null without a line when an input is null.
engine::Sprite* maskedSprite(engine::Sprite* image, engine::Sprite* mask, float offsetX, float offsetY);

struct MaskedPicture {
    // Drawn in this order, each where it stands on the layer.
    std::vector<engine::Node*> parts;
    // The outline: its picture, where it stands on the layer and its scale.
    std::string outline;
    engine::Vec2 outlineAt;
    engine::Vec2 outlineScale{1.f, 1.f};
    // The file in the writable folder. The one an earlier cake left goes first: a picture that cannot
    // be made or written (a full disk, no outline) leaves none rather than that cake's.
    std::string file;
    // The line logged, with the full path, when the file could not be written.
    std::string failure;
};

// Draws the picture and asks for it to be written; once it is, the line "filepath : <full path>". The
// layer holds the capture and the outline only during the call. False (an error line, no file) when
// no picture could be made.
bool saveMaskedPicture(engine::Layer* layer, const MaskedPicture& picture);

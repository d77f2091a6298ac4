// Design units: the 768 x 1024 layout space (1024 x 768 in a landscape window), mapped to layer
// coordinates through the current window size. Depends on the engine's director (the window).
#pragma once

float designX(float x);
float designY(float y);

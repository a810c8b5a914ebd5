// Rebuilding the identification state from the configuration image after the image was
// replaced as a whole (Load, Clear).
#pragma once

namespace image::ui {

// Makes the identification data from the image, clears the model-valid flag when asked,
// re-applies the image's model number (the flag is set again when the model table knows it)
// and releases the data. False when the data could not be made (the user has been told).
bool refresh_identification(bool clear_valid);

}  // namespace image::ui

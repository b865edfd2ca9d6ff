#include "vesa2/vesa2.h"
#include "pc/far_mem.h"
#include "vesa2/vbe_texts.h"

uint16_t StartupMode;

// The byte index into the mode list, at module level like the renderers' state.
static uint16_t ListIndex;

static const uint16_t TextMode = 3;

// The list entry at ListIndex; the offset wraps within the list's segment,
// as a 16-bit index does.
static uint16_t ListEntry() {
  set_fs(VbeInfo.VideoModePtr.segment);
  return rdfs16(static_cast<uint16_t>(VbeInfo.VideoModePtr.offset + ListIndex));
}

uint16_t FindVbeMode(uint16_t width, uint16_t height, uint8_t bits_per_pixel) {
  for (ListIndex = 0;; ListIndex = static_cast<uint16_t>(ListIndex + 2)) {
    uint16_t mode = ListEntry();
    // The end marker is tested first: one at index 65522 still means "not found".
    if (mode == ModeListEnd)
      VesaFail(LoadText(ContextSearch), ModeNotFoundText(width, height, bits_per_pixel));
    if (ListIndex > LastModeListIndex) VesaFail(LoadText(ContextSearch), LoadText(MessageBadList));
    QueryModeInfo(mode);
    if ((ModeInfo.ModeAttributes & ModeSupported) && ModeInfo.XResolution == width &&
        ModeInfo.YResolution == height && ModeInfo.BitsPerPixel == bits_per_pixel)
      return mode;
  }
}

void Vesa2Startup() {
  QueryVbeInfo();
  VesaCheck(LoadText(ContextVbeInfo));
  const uint8_t minor = static_cast<uint8_t>(VbeInfo.VbeVersion);
  const uint8_t major = static_cast<uint8_t>(VbeInfo.VbeVersion >> 8);
  if (!VbeVersionAccepted(major, minor))
    VesaFail(LoadText(ContextUnit), LoadText(MessageOldVersion));
  StartupMode = CurrentVbeMode();
  VesaCheck(LoadText(ContextCurrentMode));
  if (StartupMode != TextMode) {
    PrepareMode(StartupMode);
    return;
  }
  StartupMode = FindVbeMode(320, 200, 8);
  // The windows stay unprepared: no mode is set here.
  QueryModeInfo(StartupMode);
}

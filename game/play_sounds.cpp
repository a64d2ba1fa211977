// The sounds of play: each event of a step played once with its sample and pan.
#include "play_sounds.h"

#include <allegro.h>

#include "startup.h"

namespace {

struct event_sound {
  int kind;
  int sample;  // object of game_data
  int pan;
};

// The launch sounds from the corner on the left, the fixed catcher's bounces from the right.
constexpr event_sound EVENT_SOUNDS[] = {
    {EVENT_LAUNCH,      DAT_LAUNCH_SND, 64 },
    {EVENT_CATCH,       DAT_BOUNCE_SND, 128},
    {EVENT_AUTO_BOUNCE, DAT_BOUNCE_SND, 255},
    {EVENT_LOSS,        DAT_LOSS_SND,   128},
};

}  // namespace

void play_event_sounds(const play_events &events) {
  for (int i = 0; i < events.count; ++i)
    for (const event_sound &sound : EVENT_SOUNDS)
      if (sound.kind == events.list[i].kind)
        play_sample(static_cast<SAMPLE *>(game_data[sound.sample].dat), 255, sound.pan, 1000, 0);
}

// A library with seven of the eight Ogg Vorbis file entry points the sound
// engine needs ("ov_raw_total" is missing) and none of OpenAL's: the engine
// must refuse to start with it, and the device list must come out empty.
extern "C" {
int ov_clear() { return 0; }
int ov_read() { return 0; }
int ov_pcm_total() { return 0; }
int ov_info() { return 0; }
int ov_comment() { return 0; }
int ov_open_callbacks() { return -1; }
int ov_pcm_seek() { return 0; }
}

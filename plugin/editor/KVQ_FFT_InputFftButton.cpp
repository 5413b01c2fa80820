#include "plugin/editor/KVQ_FFT_InputFftButton.h"

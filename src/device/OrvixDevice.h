#pragma once
/* The device library's C interface, loaded by name (libVeskDevice.so) so that another
 * implementation can be dropped in beside the program. All four functions return int.
 * Notifications come on the library's own thread through the callback given to Init; the
 * receiver hands them on to its UI thread. Parameter notifications pack the parameter number in
 * the low 16 bits and the value (unsigned 16 bits) in the high 16 bits of `value`; written
 * notifications carry the request number in the low 16 bits. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    DEVICE_NOTIFY_CONNECTION = 0, /* value 1: connected; anything else: not connected */
    DEVICE_NOTIFY_PARAMETER = 1,
    DEVICE_NOTIFY_WRITTEN = 2
};

/* The recorder's parameters, in the recorder's order; zeroed by the caller, then filled. */
typedef struct tagDeviceParameters {
    int32_t clockSync;
    int32_t language;
    int32_t triggerLevel;
    int32_t triggerEndTime;
    int32_t lineRecordingMode;
    int32_t micRecordingMode;
    int32_t longestRecording;
    int32_t shortestRecording;
    int32_t loopRecording;
    int32_t capacityReminder;
    int32_t reservedSpace;
    int32_t noticeTone;
    int32_t dateFormat;
    int32_t timeFormat;
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t lcdBrightness;
    int32_t dialOutWait;
    int32_t offHookVoltage; /* tenths of a volt */
    int32_t reserved;
    int32_t answeringMachine;
    int32_t monitorWhileAnswering;
    int32_t longestMessage;
    int32_t ringsBeforeAnswer;
    int32_t ringsBeforeRemoteAccess;
    int32_t remoteCode1;
    int32_t remoteCode2;
    int32_t remoteCode3;
} tagDeviceParameters;

#define ORVIX_DEVICE_PARAMETER_COUNT 31
#define ORVIX_DEVICE_REFUSED_REQUEST 0xFFFFFFFFu

#if defined(__GNUC__)
#define ORVIX_DEVICE_API __attribute__((visibility("default")))
#else
#define ORVIX_DEVICE_API
#endif

typedef void (*OrvixDeviceNotify)(void* context, int kind, uint32_t value);

/* Once at start; from then on the library reports through `notify`. */
ORVIX_DEVICE_API int OrvixDevice_Init(OrvixDeviceNotify notify, void* context);
/* Nonzero: all parameters follow as parameter notifications, number 30 last. */
ORVIX_DEVICE_API int OrvixDevice_ReadAll(void);
/* Nonzero with `*request` other than ORVIX_DEVICE_REFUSED_REQUEST: one written notification
 * with that number follows. `parameters` is read during the call only. */
ORVIX_DEVICE_API int OrvixDevice_WriteAll(const tagDeviceParameters* parameters, uint32_t* request);
/* Once at the end; no notification comes after it returns. */
ORVIX_DEVICE_API int OrvixDevice_Free(void);

#ifdef __cplusplus
}
static_assert(sizeof(tagDeviceParameters) == 124, "31 consecutive 32-bit integers");
#endif

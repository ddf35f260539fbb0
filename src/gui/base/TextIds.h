#pragma once
// The numbers of the texts the user sees (Config/VeskLang.ini), by name. docs/language-texts.md
// lists each with where it is used; the file's keys stay the numbers.

namespace orvix::gui::text {

inline constexpr int kAllRecords = 2;                  // All records
inline constexpr int kOutgoingCalls = 3;               // Outgoing calls
inline constexpr int kIncomingCalls = 4;               // Incoming calls
inline constexpr int kNotes = 5;                       // Notes
inline constexpr int kDeviceManagement = 6;            // Device management
inline constexpr int kQuery = 7;                       // Query
inline constexpr int kPlay = 8;                        // Play
inline constexpr int kDelete = 9;                      // Delete
inline constexpr int kStartTime = 11;                  // Start time
inline constexpr int kNumber = 12;                     // Number
inline constexpr int kCallDuration = 13;               // Call duration
inline constexpr int kRecordingLength = 14;            // Recording length
inline constexpr int kMarkColumn = 15;                 // Mark
inline constexpr int kCallType = 16;                   // Call type
inline constexpr int kMarked = 17;                     // Marked
inline constexpr int kIncoming = 18;                   // Incoming
inline constexpr int kMissed = 19;                     // Missed
inline constexpr int kOutgoing = 20;                   // Outgoing
inline constexpr int kNote = 21;                       // Note
inline constexpr int kVoiceMemo = 22;                  // Voice memo
inline constexpr int kTriggered = 23;                  // Triggered
inline constexpr int kAnsweringMachine = 24;           // Answering machine
inline constexpr int kAnsweringMachineMessages = 25;   // Answering machine messages
inline constexpr int kFilePath = 26;                   // File path
inline constexpr int kRefresh = 27;                    // Refresh
inline constexpr int kFrom = 28;                       // From:
inline constexpr int kTo = 29;                         // To:
inline constexpr int kSearch = 30;                     // Search
inline constexpr int kCloseQuery = 31;                 // Close
inline constexpr int kSystemParameters = 32;           // System parameters
inline constexpr int kDate = 33;                       // Date
inline constexpr int kTime = 34;                       // Time
inline constexpr int kSetClockFromIncomingCalls = 35;  // Set clock from incoming calls
inline constexpr int kOffHookVoltageThreshold = 36;    // Off-hook voltage threshold
inline constexpr int kDialOutWaitTime = 37;            // Dial-out wait time
inline constexpr int kLCDBrightness = 38;              // LCD brightness
inline constexpr int kDateFormat = 39;                 // Date format
inline constexpr int kTimeFormat = 40;                 // Time format
inline constexpr int kRecorderLanguage = 41;           // Language
inline constexpr int kRecordingParameters = 42;        // Recording parameters
inline constexpr int kMicrophoneRecordingMode = 43;    // Microphone recording mode
inline constexpr int kLineRecordingMode = 44;          // Line recording mode
inline constexpr int kTriggerRecordingLevel = 45;      // Trigger recording level
inline constexpr int kTriggerEndTime = 46;             // Trigger end time
inline constexpr int kLongestRecordingPerCall = 47;    // Longest recording per call
inline constexpr int kShortestRecordingPerCall = 48;   // Shortest recording per call
inline constexpr int kLoopRecording = 49;              // Loop recording
inline constexpr int kStorageCapacityReminder = 50;    // Storage capacity reminder
inline constexpr int kSDCardReservedSpace = 51;        // SD card reserved space
inline constexpr int kNoticeToneOnIncomingCalls = 52;  // Notice tone on incoming calls
inline constexpr int kReadAllParameters = 53;          // Read all parameters
inline constexpr int kWriteAllParameters = 54;         // Write all parameters
inline constexpr int kOn = 55;                         // On
inline constexpr int kOff = 56;                        // Off
inline constexpr int kText24Hour = 57;                 // 24-hour
inline constexpr int kText12Hour = 58;                 // 12-hour
inline constexpr int kAutomatic = 59;                  // Automatic
inline constexpr int kManual = 60;                     // Manual
inline constexpr int kYearMonthDay = 61;               // Year-month-day
inline constexpr int kMonthDayYear = 62;               // Month-day-year
inline constexpr int kDayMonthYear = 63;               // Day-month-year
inline constexpr int kTraditionalChinese = 64;         // Traditional Chinese (繁體中文)
inline constexpr int kSimplifiedChinese = 65;          // Simplified Chinese (简体中文)
inline constexpr int kEnglish = 66;                    // English
inline constexpr int kNoLimit = 67;                    // No limit
inline constexpr int kText5Minutes = 68;               // 5 minutes
inline constexpr int kText10Minutes = 69;              // 10 minutes
inline constexpr int kText20Minutes = 70;              // 20 minutes
inline constexpr int kText30Minutes = 71;              // 30 minutes
inline constexpr int kText60Minutes = 72;              // 60 minutes
inline constexpr int kText120Minutes = 73;             // 120 minutes
inline constexpr int kText5Seconds = 74;               // 5 seconds
inline constexpr int kText10Seconds = 75;              // 10 seconds
inline constexpr int kText15Seconds = 76;              // 15 seconds
inline constexpr int kText20Seconds = 77;              // 20 seconds
inline constexpr int kText30Seconds = 78;              // 30 seconds
inline constexpr int kHours = 79;                      // hours
inline constexpr int kSeconds = 80;                    // seconds
inline constexpr int kFile = 81;                       // File
inline constexpr int kHelp = 82;                       // Help
inline constexpr int kSynchroniseRecords = 83;         // Synchronise records
inline constexpr int kExit = 84;                       // Exit
inline constexpr int kAbout = 85;                      // About
inline constexpr int kLanguageMenu = 86;               // Language
inline constexpr int kPrevious = 88;                   // Previous
inline constexpr int kNext = 89;                       // Next
inline constexpr int kDeviceConnected = 90;            // Device connected
inline constexpr int kDeviceNotConnected = 91;         // Device not connected
inline constexpr int kDeleteRecordsQuestion =
    92;  // Do you want to delete the selected records and their recordings?
inline constexpr int kDeleted = 93;             // Deleted:
inline constexpr int kNotDeleted = 94;          // Not deleted:
inline constexpr int kSelectedRecords = 95;     // Selected records:
inline constexpr int kBackUp = 96;              // Back up
inline constexpr int kExportToExcel = 97;       // Export to Excel
inline constexpr int kNamesFromOutlook = 98;    // Names from Outlook
inline constexpr int kBackUpAllRecords = 99;    // Back up all records
inline constexpr int kBackupFolderLabel = 100;  // Backup folder:
inline constexpr int kCurrentFile = 101;        // Current file:
inline constexpr int kProgress = 102;           // Progress:
inline constexpr int kStart = 103;              // Start
inline constexpr int kMarkedRecords = 105;      // Marked records
inline constexpr int kMissedCalls = 106;        // Missed calls
inline constexpr int kTheWorkbookCouldNotBe =
    107;  // The workbook could not be created or opened. Please make sure that ...
inline constexpr int kAnErrorOccurredWhileExporting =
    109;  // An error occurred while exporting to Excel. The rows exported so fa...
inline constexpr int kMark = 111;   // Mark
inline constexpr int kEMail = 112;  // E-mail
inline constexpr int kTheEMailProgramCould =
    113;  // The e-mail program could not be started. Please make sure that an e...
inline constexpr int kThereIsNotEnoughMemory =
    115;  // There is not enough memory to prepare the e-mail.
inline constexpr int kTheEMailCouldNot =
    116;  // The e-mail could not be sent. Please check the settings of your e-m...
inline constexpr int kAnsweringOn = 117;            // On
inline constexpr int kAnsweringOff = 118;           // Off
inline constexpr int kText1Minute = 119;            // 1 minute
inline constexpr int kText2Minutes = 120;           // 2 minutes
inline constexpr int kText3Minutes = 121;           // 3 minutes
inline constexpr int kAuto = 122;                   // Auto
inline constexpr int kMessageParameters = 123;      // Message parameters
inline constexpr int kAnsweringMachineLabel = 125;  // Answering machine
inline constexpr int kMonitorWhileAnswering = 126;  // Monitor while answering
inline constexpr int kLongestMessage = 127;         // Longest message
inline constexpr int kRingsBeforeAnswering = 128;   // Rings before answering
inline constexpr int kRingsBeforeAnsweringForRemote =
    129;                                             // Rings before answering for remote access
inline constexpr int kRemoteAccessCodeDigit1 = 130;  // Remote access code, digit 1
inline constexpr int kRemoteAccessCodeDigit2 = 131;  // Remote access code, digit 2
inline constexpr int kRemoteAccessCodeDigit3 = 132;  // Remote access code, digit 3
inline constexpr int kAfterBackup = 134;             // After backup
inline constexpr int kDeleteRecordingsFromTheCard = 135;  // Delete recordings from the card
inline constexpr int kKeepRecordingsOnTheCard = 136;      // Keep recordings on the card
inline constexpr int kStopBackup = 137;                   // Stop
inline constexpr int kBackUpAutomaticallyAfterReading =
    138;                                   // Back up automatically after reading the card
inline constexpr int kCancelBackup = 139;  // Cancel
inline constexpr int kDeleteAfterMoveQuestion =
    140;  // Do you want to delete the recordings from the card after they have ...
inline constexpr int kAutomaticBackup = 141;     // Automatic backup
inline constexpr int kStorage = 142;             // Storage
inline constexpr int kSDCard = 143;              // SD card
inline constexpr int kPCBackup = 144;            // PC backup
inline constexpr int kFreeSpace = 146;           // Free space
inline constexpr int kRecordingTimeLeft = 147;   // Recording time left
inline constexpr int kH = 148;                   // h
inline constexpr int kTools = 149;               // Tools
inline constexpr int kCardRecords = 150;         // Card records
inline constexpr int kPCBackups = 151;           // PC backups
inline constexpr int kBackupFolderMenu = 152;    // Backup folder
inline constexpr int kSetBackupFolder = 153;     // Set backup folder
inline constexpr int kOK = 154;                  // OK
inline constexpr int kCancelBackupFolder = 155;  // Cancel
inline constexpr int kQueryResults = 156;        // Query results
inline constexpr int kLoadingCardRecords = 157;  // Loading card records
inline constexpr int kLoadingPCBackups = 158;    // Loading PC backups
inline constexpr int kRecordsAreBeingLoadedPlease =
    159;  // Records are being loaded. Please try again when loading has finished.
inline constexpr int kPleaseWait = 160;           // Please wait
inline constexpr int kPlaySelection = 162;        // Play selection
inline constexpr int kTriggeredRecordings = 163;  // Triggered recordings
inline constexpr int kMarkedRecordsAreNotDeleted =
    164;  // Marked records are not deleted. Remove their mark first if you want...
inline constexpr int kSelectionStart = 165;   // Selection start:
inline constexpr int kSelectionEnd = 166;     // Selection end:
inline constexpr int kSelectionLength = 167;  // Selection length:
inline constexpr int kTotal = 168;            // Total:
inline constexpr int kNoAudioOutputDeviceIs =
    169;  // No audio output device is available, so the recording cannot be pla...
inline constexpr int kAudioOutput = 170;        // Audio output
inline constexpr int kArabic = 171;             // Arabic (العربية)
inline constexpr int kRebuildingCallLog = 172;  // Rebuilding call log
inline constexpr int kPhoneBook = 173;          // Phone book
inline constexpr int kName = 174;               // Name
inline constexpr int kNumber1 = 175;            // Number 1
inline constexpr int kNumber2 = 176;            // Number 2
inline constexpr int kNumber3 = 177;            // Number 3
inline constexpr int kType = 178;               // Type
inline constexpr int kAddContact = 179;         // Add contact
inline constexpr int kEditContact = 180;        // Edit contact
inline constexpr int kDeleteContact = 181;      // Delete contact
inline constexpr int kNormal = 182;             // Normal
inline constexpr int kImportant = 183;          // Important
inline constexpr int kBlocked = 184;            // Blocked
inline constexpr int kDeleteContactQuestion =
    185;  // Do you want to delete the selected contacts from the phone book on ...
inline constexpr int kDeleteContacts = 186;  // Delete contacts
inline constexpr int kThePhoneBookIsFull =
    188;                                 // The phone book is full. It can hold at most 50 contacts.
inline constexpr int kPlayerPlay = 189;  // Play
inline constexpr int kPlayMarked = 190;  // Play marked
inline constexpr int kPause = 191;       // Pause
inline constexpr int kPlayerStop = 192;  // Stop
inline constexpr int kPosition = 193;    // Position:
inline constexpr int kBackUpSelectedRecords = 194;  // Back up selected records
inline constexpr int kCancelContact = 195;          // Cancel
inline constexpr int kRecording = 196;              // Recording
inline constexpr int kExportToWAV = 197;            // Export to WAV
inline constexpr int kRecordings = 198;             // Recordings
inline constexpr int kExport = 199;                 // Export
inline constexpr int kCloseExport = 200;            // Close
inline constexpr int kSourceFile = 201;             // Source file
inline constexpr int kStatus = 202;                 // Status
inline constexpr int kConverted = 203;              // Converted
inline constexpr int kFailed = 204;                 // Failed
inline constexpr int kSaveTo = 205;                 // Save to:
inline constexpr int kTargetFolder = 206;           // Target folder
inline constexpr int kAnEMailIsAlready =
    207;  // An e-mail is already being prepared. Please wait until it has been ...
inline constexpr int kEMailWithOriginalRecordings = 208;  // E-mail with original recordings
inline constexpr int kEMailWithWAVRecordings = 209;       // E-mail with WAV recordings
inline constexpr int kTheSourceFileCannotBe = 210;        // the source file cannot be opened
inline constexpr int kTheFileIsTooSmall = 211;            // the file is too small
inline constexpr int kNotEnoughMemory = 212;              // not enough memory
inline constexpr int kTheTargetFileCannotBe = 213;        // the target file cannot be written
inline constexpr int kRemark = 214;                       // Remark
inline constexpr int kImportedRecords = 215;              // Imported records
inline constexpr int kImport = 216;                       // Import
inline constexpr int kClear = 217;                        // Clear
inline constexpr int kRepairDeviceDatabase = 218;         // Repair device database
inline constexpr int kCardDrive = 219;                    // Card drive:
inline constexpr int kRepair = 220;                       // Repair
inline constexpr int kRepairFinishedRecordsAdded = 221;   // Repair finished, records added
inline constexpr int kRepairingRecordsAdded = 222;        // Repairing, records added:
inline constexpr int kCallCategories = 223;               // Call categories
inline constexpr int kWaveform = 224;                     // Waveform
inline constexpr int kTheRecordingIsShorterThan = 225;  // the recording is shorter than one second
inline constexpr int kItsAudioCodingCannotBe = 226;     // its audio coding cannot be converted
inline constexpr int kTheMailWasHandedTo =
    227;  // The mail was handed to the mail client, but these recordings could ...
inline constexpr int kStatistics = 270;                   // Statistics
inline constexpr int kGroupBy = 271;                      // Group by:
inline constexpr int kDay = 272;                          // Day
inline constexpr int kWeek = 273;                         // Week
inline constexpr int kMonth = 274;                        // Month
inline constexpr int kDateRange = 275;                    // Date range
inline constexpr int kSaveAsPNG = 276;                    // Save as PNG
inline constexpr int kRecords = 277;                      // Records:
inline constexpr int kTalkTimeTotal = 278;                // Talk time:
inline constexpr int kRecordingTime = 279;                // Recording time:
inline constexpr int kMostCalls = 280;                    // Most calls
inline constexpr int kMostTalkTime = 281;                 // Most talk time
inline constexpr int kCalls = 282;                        // Calls
inline constexpr int kTalkTimeColumn = 283;               // Talk time
inline constexpr int kMessages = 284;                     // Messages
inline constexpr int kTheChartCouldNotBe = 285;           // The chart could not be saved.
inline constexpr int kPNGImages = 286;                    // PNG images (*.png)
inline constexpr int kWithoutADate = 287;                 // Without a date:
inline constexpr int kNotesAndTriggeredRecordings = 288;  // Notes and triggered recordings
inline constexpr int kNoRecordsToShow = 289;              // No records to show
inline constexpr int kPlaybackSpeed = 230;                // Playback speed
inline constexpr int kSlower = 231;                       // Slower
inline constexpr int kFaster = 232;                       // Faster
inline constexpr int kText5SecondsBackForward = 233;      // 5 seconds back / forward
inline constexpr int kText30SecondsBackForward = 234;     // 30 seconds back / forward
inline constexpr int kToTheStartEnd = 235;                // To the start / end
inline constexpr int kPlayPause = 236;                    // Play / pause
inline constexpr int kFilterNumberNameRemarkDate =
    250;  // Filter: number, name, remark, date (Ctrl+F)
inline constexpr int kShowsTheRecordsHoldingEvery =
    251;  // Shows the records holding every word typed in the number, name, rem...
inline constexpr int kFoldersNotScanned =
    296;  // Folders not scanned (their recordings got no record):
inline constexpr int kNotDeletedAsABackup =
    340;  // Not deleted, as a backup or a repair is writing their call log (try...
inline constexpr int kNotDeletedAsTheRecording =
    341;  // Not deleted, as the recording could not be removed:
inline constexpr int kNotDeletedAsTheCall =
    342;  // Not deleted, as the call log could not be written:
inline constexpr int kABackupOrARepair =
    343;  // A backup or a repair is writing the call log: the mark was not chan...
inline constexpr int kTheMarkCouldNotBe =
    344;  // The mark could not be written to the call log; it is shown until th...
inline constexpr int kTheValueIsOutsideIts =
    350;  // The value is outside its range. Nothing was written to the recorder.
inline constexpr int kNoValueIsChosenNothing =
    351;  // No value is chosen. Nothing was written to the recorder.

}  // namespace orvix::gui::text

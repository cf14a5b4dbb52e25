// The bus names and objects of fake-desktop-services, shared by the program
// and the fixture that starts it and reads back what it received.
#pragma once

namespace fake_desktop {

// The tray host: the status-notifier watcher (its standard interface is
// named as its service), and a log of the registrations it answered.
inline constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
inline constexpr char kRegistrationLogPath[] = "/RegistrationLog";
inline constexpr char kRegistrationLogInterface[] = "test.tessary.RegistrationLog";

// The notification service, and a log of the notifications it received.
inline constexpr char kNotificationsService[] = "org.freedesktop.Notifications";
inline constexpr char kNotificationsPath[] = "/org/freedesktop/Notifications";
inline constexpr char kNotificationLogPath[] = "/NotificationLog";
inline constexpr char kNotificationLogInterface[] = "test.tessary.NotificationLog";

// Where an item that names only its bus name keeps its object.
inline constexpr char kItemPath[] = "/StatusNotifierItem";

} // namespace fake_desktop

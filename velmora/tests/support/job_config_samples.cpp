/*
 * Builds one backup job configuration with nearly every field set away from its default. From a
 * copy of it, the expected read-back is made by clearing or rewriting what does not come back.
 * Helpers fill the source, application-aware and schedule parts in turn. Differences turns the
 * comparison of two messages into readable text, empty when they match, for test failure messages.
 */
#include "support/job_config_samples.h"

#include <google/protobuf/util/message_differencer.h>

namespace velmora::testing_support {

namespace pb = ::agent::DTO::Backup;

namespace {

// Builds a protobuf Duration: Span(3600) is one hour, and Span(600, 5) is ten minutes and five
// nanoseconds.
google::protobuf::Duration Span(int64_t seconds, int32_t nanos = 0) {
    google::protobuf::Duration duration;
    duration.set_seconds(seconds);
    duration.set_nanos(nanos);
    return duration;
}

// Fills both the folder lists and the volume list whatever the mode, so FullJobConfigReadBack
// decides which of them survives; one include dir holds a space.
void FillSource(pb::JobBackupMode backupMode, pb::BackupSourceInfo& source) {
    source.set_backup_mode(backupMode);
    for (const char* dir : {"/home", "/srv/data dir"}) source.add_include_dirs(dir);
    source.add_exclude_dirs("/home/*/.cache");
    source.add_include_masks("*.doc");
    for (const char* mask : {"*.tmp", "*~"}) source.add_exclude_masks(mask);
    source.set_should_backup_usb_drives(true);
    source.set_should_backup_user_profiles(true);
    source.mutable_user_profiles_info()->set_element_mask(5);
    // One volume for each object type named here, in this order, and MessageDifferencer compares
    // repeated fields by position by default.
    const std::pair<pb::VolumeBackupObjectType, const char*> volumes[] = {{pb::VBOT_LVM_OBJECT, "vg0/root"},
                                                                          {pb::VBOT_MOUNT_POINT, "/data"},
                                                                          {pb::VBOT_BTRFS_OBJECT, "/@home"},
                                                                          {pb::VBOT_DISK_VOLUME, "/dev/sdb1"}};
    for (const auto& [type, path] : volumes) {
        auto& volume = *source.add_backup_volume_info();
        volume.set_object_type(type);
        volume.set_display_path(path);
    }
}

// Fills all three database sections, each with its own user name and password; read-back drops the
// whole section for folder jobs and only the passwords otherwise.
void FillAap(pb::AapInfo& aap) {
    auto& oracle = *aap.mutable_oracle_info();
    oracle.set_processing_type(pb::EAT_TRY_PROCESS);
    oracle.set_use_oracle_credential(true);
    oracle.set_user_name("sys");
    oracle.set_password("oracle secret");
    oracle.set_size_gb(10);
    oracle.set_lifetime_hours(48);
    oracle.set_truncation_mode(pb::EALTM_TRUNCATE_BY_SIZE);
    auto& mySql = *aap.mutable_my_sql_info();
    mySql.set_processing_type(pb::EAT_REQUIRE_SUCCESS);
    mySql.set_auth_type(pb::EM_SQL_AT_MYSQL_PASSWORD_FILE);
    mySql.set_password_file_path("/root/.my.cnf");
    mySql.set_user_name("backup");
    mySql.set_password("mysql secret");
    auto& postgreSql = *aap.mutable_postgre_sql_info();
    postgreSql.set_processing_type(pb::EAT_TRY_PROCESS);
    postgreSql.set_user_name("postgres");
    postgreSql.set_password("pg secret");
    postgreSql.set_auth_type(pb::EP_SQL_AT_PSQL_PEER);
}

// Every sub-schedule gets values although the type is ST_MONTHLY, so the read-back shows which of
// them are dropped for the other calendar types.
void FillSchedule(pb::BackupScheduleInfo& schedule) {
    schedule.set_is_enabled(true);
    schedule.set_type(pb::ST_MONTHLY);
    schedule.mutable_daily_schedule()->set_days(0x15);
    *schedule.mutable_daily_schedule()->mutable_time_of_day() = Span(3600);
    // The time set below is 22:45:30.5, that is 81930 seconds and 500000000 nanoseconds; read-back
    // expects 81900 seconds and no nanos.
    auto& monthly = *schedule.mutable_monthly_schedule();
    *monthly.mutable_time_of_day() = Span(22 * 3600 + 45 * 60 + 30, 500'000'000);  // the seconds do not travel
    monthly.set_day_of_month(15);
    monthly.set_months(0x801);
    monthly.set_week_day_number(pb::WDNT_LAST);
    // Cleared again by read-back, whereas the health check's THURSDAY below is kept.
    monthly.set_day_of_week(proto::common::FRIDAY);
    monthly.set_days_in_week(0x41);  // Monday and Sunday
    *schedule.mutable_periodically_schedule()->mutable_period() = Span(7200);
    auto& activeFull = *schedule.mutable_active_full_schedule();
    activeFull.set_is_enabled(true);
    // The active full is ST_WEEKLY, so read-back drops its monthly part and keeps only the days of
    // its daily part.
    activeFull.set_type(pb::ST_WEEKLY);
    activeFull.mutable_daily_schedule()->set_days(0x60);  // Saturday and Sunday
    *activeFull.mutable_daily_schedule()->mutable_time_of_day() = Span(3 * 3600);
    activeFull.mutable_monthly_schedule()->set_months(0xFFF);
    auto& retries = *schedule.mutable_retries_info();
    retries.set_is_enabled(true);
    retries.set_attempts_num(5);
    retries.set_timeout_minutes(7);
    auto& healthCheck = *schedule.mutable_health_check_info();
    healthCheck.set_check_type(pb::HCT_LIGHT);
    // Also ST_MONTHLY, so read-back drops this daily part and three of the monthly fields, keeping
    // the months, the week day number and the day of week.
    healthCheck.set_type(pb::ST_MONTHLY);
    healthCheck.mutable_daily_schedule()->set_days(0x7F);
    auto& healthMonthly = *healthCheck.mutable_monthly_schedule();
    *healthMonthly.mutable_time_of_day() = Span(60);
    healthMonthly.set_day_of_month(3);
    healthMonthly.set_months(0x0F0);
    healthMonthly.set_week_day_number(pb::WDNT_SECOND);
    healthMonthly.set_day_of_week(proto::common::THURSDAY);
    healthMonthly.set_days_in_week(0x3);
    schedule.mutable_synthetic_full_schedule()->set_is_enabled(true);
}

}  // namespace

// Sets the same fields for every mode apart from the source's backup_mode, so the mode only
// decides what FullJobConfigReadBack removes.
pb::AgentBackupJobConfig FullJobConfig(pb::JobBackupMode backupMode) {
    pb::AgentBackupJobConfig config;
    // The name holds a double quote, a backslash, an em dash and a u with umlaut; read-back keeps
    // the name, so all of them must survive the round trip unchanged.
    config.set_job_name("Nightly \"home\" \\ backup — ü");
    FillSource(backupMode, *config.mutable_source_info());
    config.mutable_repository_id()->set_value(kSampleRepositoryId);
    auto& storage = *config.mutable_storage_info();
    storage.set_compression_level(pb::JCL_ZLIB_HIGH);
    storage.set_encryption_enabled(true);
    storage.set_password("storage secret");
    storage.set_hint("the usual one");
    storage.set_snapshot_mode(pb::SM_HYBRID);
    storage.set_block_size(pb::EBS_KB_BLOCK_SIZE_8192);
    auto& indexing = *config.mutable_indexing_info();
    indexing.set_indexing_type(pb::BIT_SPECIFIED_FOLDERS);
    for (const char* folder : {"/home", "/srv"}) indexing.add_included_folders(folder);
    indexing.add_excluded_folders("/tmp");
    // Paths and contents are set for all four scripts; read-back keeps the paths and drops the
    // contents.
    auto& scripts = *config.mutable_script_info_opt();
    scripts.set_enabled(true);
    scripts.set_pre_job_script_path("/opt/pre-job.sh");
    scripts.set_pre_job_script_content("#!/bin/sh\n");
    scripts.set_post_job_script_path("/opt/post-job.sh");
    scripts.set_post_job_script_content("#!/bin/sh\n");
    scripts.set_pre_freeze_script_path("/opt/pre-freeze.sh");
    scripts.set_pre_freeze_script_content("#!/bin/sh\n");
    scripts.set_post_thaw_script_path("/opt/post-thaw.sh");
    scripts.set_post_thaw_script_content("#!/bin/sh\n");
    scripts.set_ignore_failures(true);
    *scripts.mutable_execution_timeout() = Span(600, 5);
    auto& retention = *config.mutable_retention_info();
    retention.set_retain_days(30);
    retention.set_enable_retention(true);
    retention.set_restore_points_count(14);
    retention.set_restore_points_days(9);
    FillSchedule(*config.mutable_schedule_info());
    FillAap(*config.mutable_aap_info());
    auto& gfs = *config.mutable_gfs_policy();
    gfs.set_is_enabled(true);
    gfs.mutable_weekly_info()->set_is_enabled(true);
    gfs.mutable_weekly_info()->set_number_of_weeks(4);
    gfs.mutable_weekly_info()->set_day_of_week(proto::common::SATURDAY);
    gfs.mutable_monthly_info()->set_is_enabled(true);
    gfs.mutable_monthly_info()->set_number_of_months(12);
    gfs.mutable_monthly_info()->set_week_of_month(pb::SOM_LAST);
    gfs.mutable_yearly_info()->set_is_enabled(true);
    gfs.mutable_yearly_info()->set_number_of_years(7);
    gfs.mutable_yearly_info()->set_month(proto::common::DECEMBER);
    // Opaque JSON text stored as a plain string, which read-back keeps as it is.
    config.set_user_data("{\"policy\": \"opaque to the service\"}");
    config.mutable_storage_immutability_info()->set_enable_immutability(true);
    config.mutable_storage_immutability_info()->set_interval_days(30);
    return config;
}

// Starts from the same full configuration and only clears or rewrites fields, so anything not
// touched here, such as the name, retention days, GFS and immutability, is expected back
// unchanged.
pb::AgentBackupJobConfig FullJobConfigReadBack(pb::JobBackupMode backupMode) {
    auto config = FullJobConfig(backupMode);
    auto& source = *config.mutable_source_info();
    source.clear_should_backup_usb_drives();
    source.clear_should_backup_user_profiles();
    source.clear_user_profiles_info();
    // JBM_VOLUME and JBM_ENTIRE_COMPUTER both take the else branch.
    if (backupMode == pb::JBM_FOLDER) {
        source.clear_backup_volume_info();
        config.clear_aap_info();
    } else {
        source.clear_include_dirs();
        source.clear_exclude_dirs();
        source.clear_include_masks();
        source.clear_exclude_masks();
        // The three database sections stay, and each password string is emptied through its
        // mutable pointer.
        for (auto* entry : {config.mutable_aap_info()->mutable_oracle_info()->mutable_password(),
                            config.mutable_aap_info()->mutable_my_sql_info()->mutable_password(),
                            config.mutable_aap_info()->mutable_postgre_sql_info()->mutable_password()}) {
            entry->clear();
        }
    }
    // The storage password goes, while the hint is kept.
    config.mutable_storage_info()->clear_password();
    // Only the excluded folders are dropped; the indexing type and the included folders remain.
    config.mutable_indexing_info()->clear_excluded_folders();
    auto& scripts = *config.mutable_script_info_opt();
    scripts.clear_pre_job_script_content();
    scripts.clear_post_job_script_content();
    scripts.clear_pre_freeze_script_content();
    scripts.clear_post_thaw_script_content();
    // 600 seconds and 5 nanoseconds become 600 seconds.
    scripts.mutable_execution_timeout()->clear_nanos();
    // restore_points_count stays; only restore_points_days is dropped.
    config.mutable_retention_info()->clear_restore_points_days();
    auto& schedule = *config.mutable_schedule_info();
    schedule.clear_daily_schedule();
    schedule.clear_periodically_schedule();
    schedule.clear_synthetic_full_schedule();
    // The monthly day of week is cleared, and the time below is replaced rather than cleared:
    // 81930.5 seconds become 81900, the whole minutes of 22:45.
    schedule.mutable_monthly_schedule()->clear_day_of_week();
    *schedule.mutable_monthly_schedule()->mutable_time_of_day() = Span(22 * 3600 + 45 * 60);
    auto& activeFull = *schedule.mutable_active_full_schedule();
    activeFull.clear_monthly_schedule();
    activeFull.mutable_daily_schedule()->clear_time_of_day();
    auto& healthCheck = *schedule.mutable_health_check_info();
    healthCheck.clear_daily_schedule();
    healthCheck.mutable_monthly_schedule()->clear_time_of_day();
    healthCheck.mutable_monthly_schedule()->clear_day_of_month();
    healthCheck.mutable_monthly_schedule()->clear_days_in_week();
    return config;
}

// The reporter must be attached before Compare runs so that it records each difference; Compare's
// own result is not needed, because an empty report already means the messages are equal.
std::string Differences(const google::protobuf::Message& expected, const google::protobuf::Message& actual) {
    google::protobuf::util::MessageDifferencer differencer;
    std::string report;
    differencer.ReportDifferencesToString(&report);
    differencer.Compare(expected, actual);
    return report;
}

}  // namespace velmora::testing_support

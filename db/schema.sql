-- Vellidor database schema.
-- Table and column names are matched without regard to letter case.
-- Dates and times are stored as ISO text 'yyyy-MM-dd HH:mm:ss' and converted on display;
-- Yes/No values are stored as the text 'True' or 'False'; fees and amounts are REAL;
-- range bounds and results are kept as the number text the user typed.

-- ========================================================================
-- Reference and system tables
-- ========================================================================

-- Hospital report header; only the first row counts.
CREATE TABLE sys_gsmc (
  yymc TEXT,   -- hospital name
  jybm TEXT,   -- laboratory department printed on the reports
  yydz TEXT,   -- hospital address
  phone TEXT,  -- telephone printed on the reports
  fax TEXT,    -- fax printed on the comparison reports
  http TEXT    -- hospital web address
);

-- Users and their rights. A right is granted only when its value, trimmed, is 'True';
-- a missing value grants nothing.
CREATE TABLE wq_pass (
  name TEXT,                -- user name, stored as typed
  pass TEXT,                -- Argon2id hash string of the password (libsodium crypto_pwhash_str); never the password itself
  t1 TEXT,                  -- right: 乙肝五项录入
  t2 TEXT,                  -- right: 肝炎系列检验
  t3 TEXT,                  -- right: 肝炎组合检验
  t4 TEXT,                  -- right: 风湿类检验
  t5 TEXT,                  -- right: 免疫自定义检验
  t6 TEXT,                  -- right: 肝功检验
  t7 TEXT,                  -- right: 肾功检验
  t8 TEXT,                  -- right: 离子检验
  t9 TEXT,                  -- right: 离子肾功
  t10 TEXT,                 -- right: 生化全项检验
  t11 TEXT,                 -- right: 钙铁锌磷检验
  t12 TEXT,                 -- right: 心肌酶谱检验
  t13 TEXT,                 -- right: 生化组合检验
  t14 TEXT,                 -- right: 血糖血脂胆固醇
  t15 TEXT,                 -- right: 血淀粉酶
  t16 TEXT,                 -- right: 尿淀粉酶
  t17 TEXT,                 -- right: 血、尿淀粉酶
  t18 TEXT,                 -- right: 生化自定义检验
  t19 TEXT,                 -- right: 血常规检验
  t20 TEXT,                 -- right: 凝血象
  t21 TEXT,                 -- right: 杆菌药敏
  t22 TEXT,                 -- right: 葡萄球菌
  t23 TEXT,                 -- right: 肠球菌
  t24 TEXT,                 -- right: 非发酵菌
  t25 TEXT,                 -- right: 其它菌类
  t26 TEXT,                 -- right: 真菌培养
  t27 TEXT,                 -- right: 分泌物检验
  t28 TEXT,                 -- right: 系统权限分配
  t29 TEXT,                 -- right: 医院注册
  t30 TEXT,                 -- right: 免疫生化临检-检验结果修改
  t31 TEXT,                 -- right: 检验项目统计
  t32 TEXT,                 -- right: 免疫系列项目设置
  t33 TEXT,                 -- right: 生化全项参数设置
  t34 TEXT,                 -- right: 生化分类项目设置
  t35 TEXT,                 -- right: 临检项目设置
  t36 TEXT,                 -- right: 微生物药敏设置
  t37 TEXT,                 -- right: 免疫系列查询
  t38 TEXT,                 -- right: 生化系列查询
  t39 TEXT,                 -- right: 临检系列查询
  t40 TEXT,                 -- right: 微生物药敏查询
  t41 TEXT,                 -- right: 修改操作 (can_edit)
  t42 TEXT,                 -- right: 删除操作 (can_delete)
  t43 TEXT,                 -- right: 已印修改 (can_edit_printed)
  t44 TEXT DEFAULT 'True'   -- right: 病理诊断 register and query; no editor check box, granted by default
);

-- Departments and wards, two levels.
CREATE TABLE sys_bmsz (
  bmbh TEXT,  -- department number: 'B' + 4 digits
  bmmc TEXT,  -- department name; other tables refer to a department by it
  sjbm TEXT   -- parent department name, or 无 at the top level
);

-- Laboratory staff.
CREATE TABLE sys_gzry (
  bmmc TEXT,  -- department name
  name TEXT,  -- person name
  zhwu TEXT,  -- job title; 检 selects testers, 校 selects checkers
  ZGBH TEXT,  -- staff number, 5 characters
  bmbh TEXT   -- department number, written on add
);

-- Referring doctors by ward.
CREATE TABLE sys_sjys (
  bmmc TEXT,    -- ward or department name
  ysbh TEXT,    -- doctor number, 5 characters
  ysmc TEXT,    -- doctor name
  beizhu TEXT,  -- remark
  bmbh TEXT     -- department number, written on add
);

-- Specimen materials.
CREATE TABLE SYS_CLSZ (
  clbh TEXT,  -- material code: 'CL' + 4 digits
  clmc TEXT   -- specimen material name
);

-- Database-server connection settings; one row.
CREATE TABLE data_link (
  datasource TEXT,  -- server name
  UserID TEXT,      -- user name on the server
  Password TEXT,    -- kept for the layout; the program stores nothing in it
  Database TEXT     -- database on the server
);

-- Test numbers held by new sheets and register records still being entered: from 新增 until
-- 确认, 取消 or the closing of the window, so that no other window or station chooses the
-- number and the tidy-up leaves the sheet's stored rows alone. The holding window renews beat
-- while it lives; a hold whose beat is older than a few minutes was left by a program that
-- ended without releasing it, and holds nothing any more.
CREATE TABLE sys_jydh_hold (
  tbl TEXT NOT NULL COLLATE NOCASE,  -- the header (or register) table the number belongs to
  jydh TEXT NOT NULL,                -- the test number held
  holder TEXT NOT NULL,              -- the holding window, unique among running programs
  beat INTEGER NOT NULL,             -- last renewal: seconds since 1970, by the database's clock
  PRIMARY KEY (tbl, jydh)
);

-- ========================================================================
-- Biochemistry item and fee settings
-- ========================================================================

-- Items of the liver function panel.
CREATE TABLE sh_ggjy_xmsz (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  jydj REAL,                              -- fee of one test of the item
  dw TEXT,                                -- unit
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the kidney function panel.
CREATE TABLE SH_SGJY_XMSZ (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  jydj REAL,                              -- fee of one test of the item
  dw TEXT,                                -- unit
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the ions panel.
CREATE TABLE sh_lzjy_xmsz (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  jydj REAL,                              -- fee of one test of the item
  dw TEXT,                                -- unit
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the ions with kidney function panel.
CREATE TABLE sh_lzsgjy_xmsz (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  jydj REAL,                              -- fee of one test of the item
  dw TEXT,                                -- unit
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the glucose, lipids and cholesterol panel.
CREATE TABLE SH_XTXZDGC_XMSZ (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  jydj REAL,                              -- fee of one test of the item
  dw TEXT,                                -- unit
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the full biochemistry panel test.
CREATE TABLE Sh_SHQx_XMsZ (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  dw TEXT,                                -- unit
  jydj REAL,                              -- fee of one test of the item
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the blood amylase test.
CREATE TABLE Sh_Xdfm_Xmsz (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  dw TEXT,                                -- unit
  jydj REAL,                              -- fee of one test of the item
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the urine amylase test.
CREATE TABLE Sh_ndfm_Xmsz (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  dw TEXT,                                -- unit
  jydj REAL,                              -- fee of one test of the item
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the blood and urine amylase test.
CREATE TABLE Sh_XnDfM_XMSZ (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  dw TEXT,                                -- unit
  jydj REAL,                              -- fee of one test of the item
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Items of the myocardial-enzyme test.
CREATE TABLE QT_XJMP_XMSZ (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  dw TEXT,                                -- unit
  jydj REAL,                              -- fee of one test of the item
  zc_st TEXT,                             -- normal range, lower bound (number text)
  zc_en TEXT,                             -- normal range, upper bound (number text)
  woman_st TEXT,                          -- female range, lower bound
  woman_en TEXT,                          -- female range, upper bound
  oldman_st TEXT,                         -- elderly range, lower bound
  oldman_en TEXT,                         -- elderly range, upper bound
  child_st TEXT,                          -- child range, lower bound
  child_en TEXT,                          -- child range, upper bound
  ts_yj TEXT,                             -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Biochemistry master item and fee list; listed by xc.
CREATE TABLE sh_sf_ck_szb (
  xc INTEGER,      -- item number
  jyxm TEXT,       -- item name; sheets look the item up by it
  bsfh TEXT,       -- item symbol
  jydj REAL,       -- fee of one test of the item
  dw TEXT,         -- unit
  zc_st TEXT,      -- normal range, lower bound (number text)
  zc_en TEXT,      -- normal range, upper bound (number text)
  woman_st TEXT,   -- female range, lower bound
  woman_en TEXT,   -- female range, upper bound
  oldman_st TEXT,  -- elderly range, lower bound
  oldman_en TEXT,  -- elderly range, upper bound
  child_st TEXT,   -- child range, lower bound
  child_en TEXT,   -- child range, upper bound
  ts_yj TEXT       -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
);
CREATE INDEX ix_sh_sf_ck_szb_xc ON sh_sf_ck_szb (xc);

-- ========================================================================
-- Simple item lists: rheumatism, fungal culture, secretion tests
-- ========================================================================

-- Rheumatism items.
CREATE TABLE QT_FSJY_XMSZ (
  xc INTEGER,                             -- item number
  jyxm TEXT,                              -- item name; sheets look the item up by it
  bsfh TEXT,                              -- item symbol
  jydj REAL,                              -- fee of one test of the item
  idh INTEGER PRIMARY KEY AUTOINCREMENT   -- ordering key, assigned on insert; new items sort last
);

-- Fungal-culture items.
CREATE TABLE QT_Zdy_XmSz_B (
  xc INTEGER,  -- item number
  btmc TEXT,   -- report title
  jyxm TEXT,   -- item name
  jydj REAL,   -- fee of one test of the item
  xmbh TEXT    -- item code
);
CREATE INDEX ix_qt_zdy_xmsz_b_xc ON QT_Zdy_XmSz_B (xc);

-- Secretion-test items.
CREATE TABLE VS_FmW_JY_XmSZ (
  xc INTEGER,  -- item number
  btmc TEXT,   -- report title
  jyxm TEXT,   -- item name
  jydj REAL,   -- fee of one test of the item
  xmbh TEXT    -- item code
);
CREATE INDEX ix_vs_fmw_jy_xmsz_xc ON VS_FmW_JY_XmSZ (xc);

-- ========================================================================
-- Clinical-test and hepatitis item and fee lists
-- ========================================================================

-- Blood-routine items.
CREATE TABLE Xj_xcg_ck_sf_szb (
  xc INTEGER,      -- item number
  jyxm TEXT,       -- item name; sheets look the item up by it
  bsfh TEXT,       -- item symbol
  jydj REAL,       -- fee of one test of the item
  beishu TEXT,     -- power of ten of the unit (exponent n of 10n次幂)
  dw TEXT,         -- unit
  zc_st TEXT,      -- normal range, lower bound (number text)
  zc_en TEXT,      -- normal range, upper bound (number text)
  woman_st TEXT,   -- female range, lower bound
  woman_en TEXT,   -- female range, upper bound
  oldman_st TEXT,  -- elderly range, lower bound
  oldman_en TEXT,  -- elderly range, upper bound
  child_st TEXT,   -- child range, lower bound
  child_en TEXT,   -- child range, upper bound
  ts_yj TEXT       -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
);
CREATE INDEX ix_xj_xcg_ck_sf_szb_xc ON Xj_xcg_ck_sf_szb (xc);

-- Serum calcium, iron, zinc and phosphorus items.
CREATE TABLE Xj_gtxl_ck_sf_szb (
  xc INTEGER,      -- item number
  jyxm TEXT,       -- item name; sheets look the item up by it
  bsfh TEXT,       -- item symbol
  jydj REAL,       -- fee of one test of the item
  dw TEXT,         -- unit
  zc_st TEXT,      -- normal range, lower bound (number text)
  zc_en TEXT,      -- normal range, upper bound (number text)
  woman_st TEXT,   -- female range, lower bound
  woman_en TEXT,   -- female range, upper bound
  oldman_st TEXT,  -- elderly range, lower bound
  oldman_en TEXT,  -- elderly range, upper bound
  child_st TEXT,   -- child range, lower bound
  child_en TEXT,   -- child range, upper bound
  ts_yj TEXT       -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
);
CREATE INDEX ix_xj_gtxl_ck_sf_szb_xc ON Xj_gtxl_ck_sf_szb (xc);

-- Coagulation items.
CREATE TABLE xj_xnjy_xmsz (
  xc INTEGER,      -- item number
  jyxm TEXT,       -- item name; sheets look the item up by it
  bsfh TEXT,       -- item symbol
  jydj REAL,       -- fee of one test of the item
  dw TEXT,         -- unit
  zc_st TEXT,      -- normal range, lower bound (number text)
  zc_en TEXT,      -- normal range, upper bound (number text)
  woman_st TEXT,   -- female range, lower bound
  woman_en TEXT,   -- female range, upper bound
  oldman_st TEXT,  -- elderly range, lower bound
  oldman_en TEXT,  -- elderly range, upper bound
  child_st TEXT,   -- child range, lower bound
  child_en TEXT,   -- child range, upper bound
  ts_yj TEXT       -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
);
CREATE INDEX ix_xj_xnjy_xmsz_xc ON xj_xnjy_xmsz (xc);

-- Hepatitis items; sheets take them in xc order.
CREATE TABLE gy_sf_ck_szb (
  xc INTEGER,  -- item number
  jyxm TEXT,   -- item name; sheets look the item up by it
  bsfh TEXT,   -- item symbol
  jydj REAL    -- fee of one test of the item
);
CREATE INDEX ix_gy_sf_ck_szb_xc ON gy_sf_ck_szb (xc);

-- ========================================================================
-- User-defined test kinds
-- ========================================================================

-- Biochemistry user-defined kinds.
CREATE TABLE SH_ZdY_XMSZ_H (
  xmbh TEXT,  -- kind code: 'XM' + 4 digits
  xmmc TEXT,  -- kind name
  btmc TEXT   -- report title
);

-- Items of the biochemistry kinds.
CREATE TABLE SH_ZdY_XMSZ_B (
  xc INTEGER,      -- item number
  jyxm TEXT,       -- item name; sheets look the item up by it
  bsfh TEXT,       -- item symbol
  dw TEXT,         -- unit
  jydj REAL,       -- fee of one test of the item
  zc_st TEXT,      -- normal range, lower bound (number text)
  zc_en TEXT,      -- normal range, upper bound (number text)
  woman_st TEXT,   -- female range, lower bound
  woman_en TEXT,   -- female range, upper bound
  oldman_st TEXT,  -- elderly range, lower bound
  oldman_en TEXT,  -- elderly range, upper bound
  child_st TEXT,   -- child range, lower bound
  child_en TEXT,   -- child range, upper bound
  ts_yj TEXT,      -- range basis: last filled pair of 正常, 女值, 老年, 儿童; set on confirm
  xmbh TEXT        -- code of the owning kind
);
CREATE INDEX ix_sh_zdy_xmsz_b_xc ON SH_ZdY_XMSZ_B (xc);
CREATE INDEX ix_sh_zdy_xmsz_b_xmbh ON SH_ZdY_XMSZ_B (xmbh);

-- Immunology user-defined kinds.
CREATE TABLE MY_Zdy_XmSZ_H (
  xmbh TEXT,  -- kind code: 'XM' + 4 digits
  xmmc TEXT,  -- kind name
  btmc TEXT   -- report title
);

-- Items of the immunology kinds.
CREATE TABLE MY_Zdy_XmSZ_B (
  xc INTEGER,  -- item number
  jyxm TEXT,   -- item name; sheets look the item up by it
  bsfh TEXT,   -- item symbol
  jydj REAL,   -- fee of one test of the item
  xmbh TEXT    -- code of the owning kind
);
CREATE INDEX ix_my_zdy_xmsz_b_xc ON MY_Zdy_XmSZ_B (xc);
CREATE INDEX ix_my_zdy_xmsz_b_xmbh ON MY_Zdy_XmSZ_B (xmbh);

-- ========================================================================
-- Microbiology antibiotic settings
-- ========================================================================

-- Antibiotic master list.
CREATE TABLE VS_KSS_XMSZ (
  xc INTEGER,  -- order number
  ksszl TEXT,  -- antibiotic class
  kss TEXT,    -- antibiotic name
  xmbh TEXT    -- free text
);
CREATE INDEX ix_vs_kss_xmsz_xc ON VS_KSS_XMSZ (xc);

-- Group header of bacilli; one row.
CREATE TABLE Vs_gjym_xmSZ_H (
  btmc TEXT,  -- report title
  xmmc TEXT,  -- item name of the group
  sfbz REAL,  -- fee of one test, in yuan
  xmbh TEXT   -- group code
);

-- Antibiotics of bacilli with their breakpoints.
CREATE TABLE Vs_gjym_xmSZ (
  xc INTEGER,  -- order number; pick lists sort by class, then by it
  kss TEXT,    -- antibiotic name; sheets find the row by it
  ksszl TEXT,  -- antibiotic class
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  xmbh TEXT,   -- free text
  jydj REAL    -- fee of one antibiotic
);
CREATE INDEX ix_vs_gjym_xmsz_xc ON Vs_gjym_xmSZ (xc);

-- Group header of non-fermenters; one row.
CREATE TABLE VS_FFXym_xmsz_H (
  btmc TEXT,  -- report title
  xmmc TEXT,  -- item name of the group
  sfbz REAL,  -- fee of one test, in yuan
  xmbh TEXT   -- group code
);

-- Antibiotics of non-fermenters with their breakpoints.
CREATE TABLE VS_FFXym_xmsz (
  xc INTEGER,  -- order number; pick lists sort by class, then by it
  kss TEXT,    -- antibiotic name; sheets find the row by it
  ksszl TEXT,  -- antibiotic class
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  xmbh TEXT,   -- free text
  jydj REAL    -- fee of one antibiotic
);
CREATE INDEX ix_vs_ffxym_xmsz_xc ON VS_FFXym_xmsz (xc);

-- Group header of enterococci; one row.
CREATE TABLE vs_cqym_xmsz_H (
  btmc TEXT,  -- report title
  xmmc TEXT,  -- item name of the group
  sfbz REAL,  -- fee of one test, in yuan
  xmbh TEXT   -- group code
);

-- Antibiotics of enterococci with their breakpoints.
CREATE TABLE vs_cqym_xmsz (
  xc INTEGER,  -- order number; pick lists sort by class, then by it
  kss TEXT,    -- antibiotic name; sheets find the row by it
  ksszl TEXT,  -- antibiotic class
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  xmbh TEXT,   -- free text
  jydj REAL    -- fee of one antibiotic
);
CREATE INDEX ix_vs_cqym_xmsz_xc ON vs_cqym_xmsz (xc);

-- Group header of staphylococci; one row.
CREATE TABLE VS_PTym_xmsz_H (
  btmc TEXT,  -- report title
  xmmc TEXT,  -- item name of the group
  sfbz REAL,  -- fee of one test, in yuan
  xmbh TEXT   -- group code
);

-- Antibiotics of staphylococci with their breakpoints.
CREATE TABLE VS_PTym_xmsz (
  xc INTEGER,  -- order number; pick lists sort by class, then by it
  kss TEXT,    -- antibiotic name; sheets find the row by it
  ksszl TEXT,  -- antibiotic class
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  xmbh TEXT,   -- free text
  jydj REAL    -- fee of one antibiotic
);
CREATE INDEX ix_vs_ptym_xmsz_xc ON VS_PTym_xmsz (xc);

-- Other organisms: one header per organism.
CREATE TABLE Vs_QTym_xmSZ_H (
  xmbh TEXT,  -- kind code: 'XM' + 4 digits
  btmc TEXT,  -- report title
  xmmc TEXT,  -- kind name
  sfbz REAL,  -- fee of one test, in yuan
  jm TEXT     -- organism name; sheets choose the organism by it
);

-- Antibiotics of the other organisms, by organism.
CREATE TABLE Vs_QTym_xmSZ (
  xc INTEGER,  -- order number; pick lists sort by class, then by it
  kss TEXT,    -- antibiotic name; sheets find the row by it
  ksszl TEXT,  -- antibiotic class
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  xmbh TEXT,   -- code of the owning organism
  jydj REAL    -- fee of one antibiotic
);
CREATE INDEX ix_vs_qtym_xmsz_xc ON Vs_QTym_xmSZ (xc);
CREATE INDEX ix_vs_qtym_xmsz_xmbh ON Vs_QTym_xmSZ (xmbh);

-- ========================================================================
-- Biochemistry panel sheets
-- ========================================================================

-- Liver function: sheets.
CREATE TABLE sh_ggjy_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_ggjy_h_jydh ON sh_ggjy_h (jydh);
CREATE INDEX ix_sh_ggjy_h_bgrq ON sh_ggjy_h (bgrq);

-- Liver function: result rows.
CREATE TABLE sh_ggjy_B (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_ggjy_b_jydh ON sh_ggjy_B (jydh);

-- Kidney function: sheets.
CREATE TABLE sh_sgjy_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_sgjy_h_jydh ON sh_sgjy_h (jydh);
CREATE INDEX ix_sh_sgjy_h_bgrq ON sh_sgjy_h (bgrq);

-- Kidney function: result rows.
CREATE TABLE SH_SGJY_B (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_sgjy_b_jydh ON SH_SGJY_B (jydh);

-- Ions: sheets.
CREATE TABLE SH_lzJY_H (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_lzjy_h_jydh ON SH_lzJY_H (jydh);
CREATE INDEX ix_sh_lzjy_h_bgrq ON SH_lzJY_H (bgrq);

-- Ions: result rows.
CREATE TABLE SH_lzJY_B (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_lzjy_b_jydh ON SH_lzJY_B (jydh);

-- Ions with kidney function: sheets.
CREATE TABLE SH_lzsg_jyh (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_lzsg_jyh_jydh ON SH_lzsg_jyh (jydh);
CREATE INDEX ix_sh_lzsg_jyh_bgrq ON SH_lzsg_jyh (bgrq);

-- Ions with kidney function: result rows.
CREATE TABLE SH_lzsg_jyb (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_lzsg_jyb_jydh ON SH_lzsg_jyb (jydh);

-- Glucose, lipids and cholesterol: sheets.
CREATE TABLE SH_XTXZDGC_H (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_xtxzdgc_h_jydh ON SH_XTXZDGC_H (jydh);
CREATE INDEX ix_sh_xtxzdgc_h_bgrq ON SH_XTXZDGC_H (bgrq);

-- Glucose, lipids and cholesterol: result rows.
CREATE TABLE SH_XTXZDGC_B (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_xtxzdgc_b_jydh ON SH_XTXZDGC_B (jydh);

-- ========================================================================
-- Biochemistry full-panel, amylase and combination sheets
-- ========================================================================

-- Full biochemistry panel: sheets.
CREATE TABLE sh_shqx_jyh (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_shqx_jyh_jydh ON sh_shqx_jyh (jydh);
CREATE INDEX ix_sh_shqx_jyh_bgrq ON sh_shqx_jyh (bgrq);

-- Full biochemistry panel: result rows.
CREATE TABLE sh_shqx_jyb (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_shqx_jyb_jydh ON sh_shqx_jyb (jydh);

-- Blood amylase: sheets.
CREATE TABLE Sh_xdfm_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_xdfm_h_jydh ON Sh_xdfm_h (jydh);
CREATE INDEX ix_sh_xdfm_h_bgrq ON Sh_xdfm_h (bgrq);

-- Blood amylase: result rows.
CREATE TABLE Sh_xdfm_b (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_xdfm_b_jydh ON Sh_xdfm_b (jydh);

-- Urine amylase: sheets.
CREATE TABLE Sh_ndfm_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_ndfm_h_jydh ON Sh_ndfm_h (jydh);
CREATE INDEX ix_sh_ndfm_h_bgrq ON Sh_ndfm_h (bgrq);

-- Urine amylase: result rows.
CREATE TABLE Sh_ndfm_b (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_ndfm_b_jydh ON Sh_ndfm_b (jydh);

-- Blood and urine amylase: sheets.
CREATE TABLE sh_xndfm_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_xndfm_h_jydh ON sh_xndfm_h (jydh);
CREATE INDEX ix_sh_xndfm_h_bgrq ON sh_xndfm_h (bgrq);

-- Blood and urine amylase: result rows.
CREATE TABLE sh_xndfm_b (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_xndfm_b_jydh ON sh_xndfm_b (jydh);

-- Free combination of biochemistry items: sheets.
CREATE TABLE SH_ZHJY_H (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_sh_zhjy_h_jydh ON SH_ZHJY_H (jydh);
CREATE INDEX ix_sh_zhjy_h_bgrq ON SH_ZHJY_H (bgrq);

-- Free combination of biochemistry items: result rows.
CREATE TABLE SH_ZHJY_B (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_sh_zhjy_b_jydh ON SH_ZHJY_B (jydh);

-- ========================================================================
-- Immunology sheets (qualitative results)
-- ========================================================================

-- Hepatitis-B five items: sheets.
CREATE TABLE gy_ygwx_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_gy_ygwx_h_jydh ON gy_ygwx_h (jydh);
CREATE INDEX ix_gy_ygwx_h_bgrq ON gy_ygwx_h (bgrq);

-- Hepatitis-B five items: result rows.
CREATE TABLE gy_ygwx_b (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  dj REAL,       -- fee of the item
  jyxm_sm TEXT,  -- panel name written with the row
  cdz TEXT       -- qualitative result: 阴性（－）, 阳性（＋） or 弱阳（±）
);
CREATE INDEX ix_gy_ygwx_b_jydh ON gy_ygwx_b (jydh);

-- Hepatitis series: sheets.
CREATE TABLE gy_xljy_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_gy_xljy_h_jydh ON gy_xljy_h (jydh);
CREATE INDEX ix_gy_xljy_h_bgrq ON gy_xljy_h (bgrq);

-- Hepatitis series: result rows.
CREATE TABLE gy_xljy_b (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  dj REAL,       -- fee of the item
  jyxm_sm TEXT,  -- panel name written with the row
  cdz TEXT       -- qualitative result: 阴性（－）, 阳性（＋） or 弱阳（±）
);
CREATE INDEX ix_gy_xljy_b_jydh ON gy_xljy_b (jydh);

-- Hepatitis combination: sheets.
CREATE TABLE GY_ZhJy_H (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_gy_zhjy_h_jydh ON GY_ZhJy_H (jydh);
CREATE INDEX ix_gy_zhjy_h_bgrq ON GY_ZhJy_H (bgrq);

-- Hepatitis combination: result rows.
CREATE TABLE GY_ZhJy_B (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- qualitative result: 阴性（－）, 阳性（＋） or 弱阳（±）
  dj REAL,       -- fee of the item
  jyxm_sm TEXT   -- panel name written with the row
);
CREATE INDEX ix_gy_zhjy_b_jydh ON GY_ZhJy_B (jydh);

-- Rheumatism: sheets.
CREATE TABLE QT_FSJY_H (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_qt_fsjy_h_jydh ON QT_FSJY_H (jydh);
CREATE INDEX ix_qt_fsjy_h_bgrq ON QT_FSJY_H (bgrq);

-- Rheumatism: result rows.
CREATE TABLE QT_FSJY_B (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  dj REAL,       -- fee of the item
  jyxm_sm TEXT,  -- panel name written with the row
  cdz TEXT       -- qualitative result: 阴性（－）, 阳性（＋） or 弱阳（±）
);
CREATE INDEX ix_qt_fsjy_b_jydh ON QT_FSJY_B (jydh);

-- ========================================================================
-- Clinical-test and myocardial-enzyme sheets
-- ========================================================================

-- Blood routine: sheets.
CREATE TABLE XJ_XCG_JyH (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_xj_xcg_jyh_jydh ON XJ_XCG_JyH (jydh);
CREATE INDEX ix_xj_xcg_jyh_bgrq ON XJ_XCG_JyH (bgrq);

-- Blood routine: result rows.
CREATE TABLE XJ_XCG_Jyb (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_xj_xcg_jyb_jydh ON XJ_XCG_Jyb (jydh);

-- Coagulation: sheets.
CREATE TABLE XJ_XnJy_jyH (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_xj_xnjy_jyh_jydh ON XJ_XnJy_jyH (jydh);
CREATE INDEX ix_xj_xnjy_jyh_bgrq ON XJ_XnJy_jyH (bgrq);

-- Coagulation: result rows.
CREATE TABLE XJ_XnJy_jyB (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT     -- applied upper bound (number text)
);
CREATE INDEX ix_xj_xnjy_jyb_jydh ON XJ_XnJy_jyB (jydh);

-- Serum calcium, iron, zinc and phosphorus: sheets.
CREATE TABLE XJ_GTXL_jyH (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_xj_gtxl_jyh_jydh ON XJ_GTXL_jyH (jydh);
CREATE INDEX ix_xj_gtxl_jyh_bgrq ON XJ_GTXL_jyH (bgrq);

-- Serum calcium, iron, zinc and phosphorus: result rows.
CREATE TABLE XJ_GTXL_jyB (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT     -- applied upper bound (number text)
);
CREATE INDEX ix_xj_gtxl_jyb_jydh ON XJ_GTXL_jyB (jydh);

-- Myocardial enzymes: sheets.
CREATE TABLE QT_XJMP_JYH (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_qt_xjmp_jyh_jydh ON QT_XJMP_JYH (jydh);
CREATE INDEX ix_qt_xjmp_jyh_bgrq ON QT_XJMP_JYH (bgrq);

-- Myocardial enzymes: result rows.
CREATE TABLE QT_XJMP_JYB (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_qt_xjmp_jyb_jydh ON QT_XJMP_JYB (jydh);

-- ========================================================================
-- User-defined test sheets
-- ========================================================================

-- Biochemistry user-defined tests: sheets.
CREATE TABLE qt_zdy_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_qt_zdy_h_jydh ON qt_zdy_h (jydh);
CREATE INDEX ix_qt_zdy_h_bgrq ON qt_zdy_h (bgrq);

-- Biochemistry user-defined tests: result rows.
CREATE TABLE qt_zdy_b (
  jydh TEXT,     -- test number of the sheet
  xc INTEGER,    -- item order; rows are listed and printed by it
  jyxm TEXT,     -- item name
  bsfh TEXT,     -- item symbol
  cdz TEXT,      -- result as typed (number text)
  dw TEXT,       -- unit
  dj REAL,       -- fee of the item
  bqts TEXT,     -- flag: ↑, ↓ or one blank
  ts_yj TEXT,    -- range basis: 正常, 女值, 老年 or 儿童
  jyxm_sm TEXT,  -- panel name written with the row
  bz_st TEXT,    -- applied lower bound (number text)
  bz_en TEXT,    -- applied upper bound (number text)
  beishu TEXT    -- power of ten of the unit (blood routine only)
);
CREATE INDEX ix_qt_zdy_b_jydh ON qt_zdy_b (jydh);

-- Immunology user-defined tests: sheets.
CREATE TABLE MY_Zdy_JYH (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_my_zdy_jyh_jydh ON MY_Zdy_JYH (jydh);
CREATE INDEX ix_my_zdy_jyh_bgrq ON MY_Zdy_JYH (bgrq);

-- Immunology user-defined tests: result rows.
CREATE TABLE MY_Zdy_JYB (
  jydh TEXT,   -- test number of the sheet
  xc INTEGER,  -- item order; rows are listed and printed by it
  jyxm TEXT,   -- item name
  bsfh TEXT,   -- item symbol
  cdz TEXT,    -- qualitative result: 阴性（－）, 阳性（＋） or 弱阳（±）
  dj REAL      -- fee of the item
);
CREATE INDEX ix_my_zdy_jyb_jydh ON MY_Zdy_JYB (jydh);

-- ========================================================================
-- Culture, secretion and pathology registers (one row per test)
-- ========================================================================

-- Fungal-culture register.
CREATE TABLE qt_Zdy_JyH (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- name of the chosen item
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee of the chosen item
  prt TEXT,      -- printed mark: 已印 once printed, else empty
  btmc TEXT,     -- report title of the chosen item
  jyjg TEXT      -- result text
);
CREATE INDEX ix_qt_zdy_jyh_jydh ON qt_Zdy_JyH (jydh);
CREATE INDEX ix_qt_zdy_jyh_bgrq ON qt_Zdy_JyH (bgrq);

-- Secretion-test register.
CREATE TABLE VS_FmW_JYdjb (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- name of the chosen item
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee of the chosen item
  prt TEXT,      -- printed mark: 已印 once printed, else empty
  btmc TEXT,     -- report title of the chosen item
  jyjg TEXT      -- result text
);
CREATE INDEX ix_vs_fmw_jydjb_jydh ON VS_FmW_JYdjb (jydh);
CREATE INDEX ix_vs_fmw_jydjb_bgrq ON VS_FmW_JYdjb (bgrq);

-- Pathology diagnosis register.
CREATE TABLE Qt_BLZD_DjB (
  jydh TEXT,    -- pathology number: 'BL' + yymm + 4-digit serial of the month
  hzxm TEXT,    -- patient name
  xb TEXT,      -- sex: 男 or 女
  nl TEXT,      -- age value as typed (number text)
  sy TEXT,      -- age unit: 岁, 月 or 天
  zyh TEXT,     -- in-patient number
  bfh TEXT,     -- ward room
  bch TEXT,     -- bed number
  sjdw TEXT,    -- sending unit
  sjys TEXT,    -- sending doctor
  sjcl TEXT,    -- specimen
  jyjg TEXT,    -- pathological diagnosis
  beizhu TEXT,  -- remark
  jyz TEXT,     -- attending doctor
  sjrq TEXT,    -- submission time, ISO text
  bgrq TEXT,    -- report time = moment the sheet was added, ISO text
  prt TEXT      -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_qt_blzd_djb_jydh ON Qt_BLZD_DjB (jydh);
CREATE INDEX ix_qt_blzd_djb_bgrq ON Qt_BLZD_DjB (bgrq);

-- ========================================================================
-- Microbiology susceptibility sheets
-- ========================================================================

-- Bacilli: susceptibility sheets.
CREATE TABLE vs_gjym_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- date the specimen was taken, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  hyh TEXT,      -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  jm TEXT,       -- organism name
  sfzj REAL,     -- fee of the test, from the group header's sfbz
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_vs_gjym_h_jydh ON vs_gjym_h (jydh);
CREATE INDEX ix_vs_gjym_h_bgrq ON vs_gjym_h (bgrq);
-- The organism list of the window reads the names one at a time from here.
CREATE INDEX ix_vs_gjym_h_jm ON vs_gjym_h (jm);

-- Bacilli: one row per antibiotic.
CREATE TABLE vs_gjym_b (
  jydh TEXT,   -- test number of the sheet
  xc INTEGER,  -- row order; renumbered 1..N on confirm
  kss TEXT,    -- antibiotic name
  ksszl TEXT,  -- antibiotic class; the printed sheet groups by it
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  cdz TEXT,    -- judgement as typed
  dj REAL      -- fee of the antibiotic
);
CREATE INDEX ix_vs_gjym_b_jydh ON vs_gjym_b (jydh);

-- Non-fermenters: susceptibility sheets.
CREATE TABLE vs_ffxym_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- date the specimen was taken, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  hyh TEXT,      -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  jm TEXT,       -- organism name
  sfzj REAL,     -- fee of the test, from the group header's sfbz
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_vs_ffxym_h_jydh ON vs_ffxym_h (jydh);
CREATE INDEX ix_vs_ffxym_h_bgrq ON vs_ffxym_h (bgrq);
-- The organism list of the window reads the names one at a time from here.
CREATE INDEX ix_vs_ffxym_h_jm ON vs_ffxym_h (jm);

-- Non-fermenters: one row per antibiotic.
CREATE TABLE vs_ffxym_b (
  jydh TEXT,   -- test number of the sheet
  xc INTEGER,  -- row order; renumbered 1..N on confirm
  kss TEXT,    -- antibiotic name
  ksszl TEXT,  -- antibiotic class; the printed sheet groups by it
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  cdz TEXT,    -- judgement as typed
  dj REAL      -- fee of the antibiotic
);
CREATE INDEX ix_vs_ffxym_b_jydh ON vs_ffxym_b (jydh);

-- Enterococci: susceptibility sheets.
CREATE TABLE vs_cqym_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- date the specimen was taken, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  hyh TEXT,      -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  jm TEXT,       -- organism name
  sfzj REAL,     -- fee of the test, from the group header's sfbz
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_vs_cqym_h_jydh ON vs_cqym_h (jydh);
CREATE INDEX ix_vs_cqym_h_bgrq ON vs_cqym_h (bgrq);
-- The organism list of the window reads the names one at a time from here.
CREATE INDEX ix_vs_cqym_h_jm ON vs_cqym_h (jm);

-- Enterococci: one row per antibiotic.
CREATE TABLE vs_cqym_b (
  jydh TEXT,   -- test number of the sheet
  xc INTEGER,  -- row order; renumbered 1..N on confirm
  kss TEXT,    -- antibiotic name
  ksszl TEXT,  -- antibiotic class; the printed sheet groups by it
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  cdz TEXT,    -- judgement as typed
  dj REAL      -- fee of the antibiotic
);
CREATE INDEX ix_vs_cqym_b_jydh ON vs_cqym_b (jydh);

-- Staphylococci: susceptibility sheets.
CREATE TABLE vs_ptym_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- date the specimen was taken, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  hyh TEXT,      -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  jm TEXT,       -- organism name
  sfzj REAL,     -- fee of the test, from the group header's sfbz
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_vs_ptym_h_jydh ON vs_ptym_h (jydh);
CREATE INDEX ix_vs_ptym_h_bgrq ON vs_ptym_h (bgrq);
-- The organism list of the window reads the names one at a time from here.
CREATE INDEX ix_vs_ptym_h_jm ON vs_ptym_h (jm);

-- Staphylococci: one row per antibiotic.
CREATE TABLE vs_ptym_b (
  jydh TEXT,   -- test number of the sheet
  xc INTEGER,  -- row order; renumbered 1..N on confirm
  kss TEXT,    -- antibiotic name
  ksszl TEXT,  -- antibiotic class; the printed sheet groups by it
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  cdz TEXT,    -- judgement as typed
  dj REAL      -- fee of the antibiotic
);
CREATE INDEX ix_vs_ptym_b_jydh ON vs_ptym_b (jydh);

-- Other organisms: susceptibility sheets.
CREATE TABLE vs_QtYm_h (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- date the specimen was taken, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  hyh TEXT,      -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  jm TEXT,       -- organism name
  sfzj REAL,     -- fee of the test, from the group header's sfbz
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_vs_qtym_h_jydh ON vs_QtYm_h (jydh);
CREATE INDEX ix_vs_qtym_h_bgrq ON vs_QtYm_h (bgrq);

-- Other organisms: one row per antibiotic.
CREATE TABLE vs_QtYm_B (
  jydh TEXT,   -- test number of the sheet
  xc INTEGER,  -- row order; renumbered 1..N on confirm
  kss TEXT,    -- antibiotic name
  ksszl TEXT,  -- antibiotic class; the printed sheet groups by it
  pd_st TEXT,  -- R breakpoint in mm (number text)
  pd_en TEXT,  -- S breakpoint in mm (number text)
  cdz TEXT,    -- judgement as typed
  dj REAL      -- fee of the antibiotic
);
CREATE INDEX ix_vs_qtym_b_jydh ON vs_QtYm_B (jydh);

-- ========================================================================
-- Consolidated statistics tables
-- ========================================================================

-- Copy of every sheet header of the test types; refilled by copying the
-- header rows not yet present, column by column by name.
CREATE TABLE hz_sftj_rpt (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT       -- printed mark: 已印 once printed, else empty
);
CREATE INDEX ix_hz_sftj_rpt_jydh ON hz_sftj_rpt (jydh);
CREATE INDEX ix_hz_sftj_rpt_bgrq ON hz_sftj_rpt (bgrq);
-- The record query finds a patient's sheets over every year; the doctor statistics take one
-- doctor's sheets of a period.
CREATE INDEX ix_hz_sftj_rpt_hzxm ON hz_sftj_rpt (hzxm);
CREATE INDEX ix_hz_sftj_rpt_sjys_bgrq ON hz_sftj_rpt (sjys, bgrq);

-- Copy of the microbiology sheet headers and register rows, column by column by name;
-- columns a source lacks stay empty.
CREATE TABLE vs_ZHTJ_RpT (
  jydh TEXT,     -- test number: two-letter prefix + yymmdd + 4-digit serial of the day
  jyxm_ms TEXT,  -- display name of the test type; statistics and record queries group by it
  hzxm TEXT,     -- patient name
  nl TEXT,       -- age value as typed (number text)
  sy TEXT,       -- age unit: 岁, 月 or 天
  xb TEXT,       -- sex: 男 or 女
  bmmc TEXT,     -- ward
  sjys TEXT,     -- referring doctor
  blh TEXT,      -- case number
  bch TEXT,      -- bed number
  sjrq TEXT,     -- submission time, ISO text
  bgrq TEXT,     -- report time = moment the sheet was added, ISO text
  jyz TEXT,      -- tester
  lczd TEXT,     -- clinical diagnosis
  sjcl TEXT,     -- specimen material
  jdz TEXT,      -- checker
  sfzj REAL,     -- fee total of the sheet
  prt TEXT,      -- printed mark: 已印 once printed, else empty
  hyh TEXT,      -- clinical diagnosis of a susceptibility sheet
  jm TEXT,       -- organism name
  btmc TEXT,     -- report title of a register row
  jyjg TEXT      -- result text of a register row
);
CREATE INDEX ix_vs_zhtj_rpt_jydh ON vs_ZHTJ_RpT (jydh);
CREATE INDEX ix_vs_zhtj_rpt_bgrq ON vs_ZHTJ_RpT (bgrq);

-- ========================================================================
-- Numbers waiting to be copied into the consolidated tables
-- ========================================================================

-- Every number a sheet header takes (a sheet added, or its number changed) and every number
-- whose copy leaves a consolidated table is noted here by triggers, in the transaction that
-- writes it, whichever station writes it. The copy reads only these numbers (a day's sheets,
-- not every year) and clears them in its own transaction. A number noted and already copied is
-- simply cleared: a copy keeps what the sheet held when it was copied. Only a copy of a sheet that
-- is no longer stored, where another sheet now holds its number, gives way to that sheet's copy.
CREATE TABLE consolidation_pending (
  tbl TEXT NOT NULL,   -- the consolidated table the number may be missing from
  jydh TEXT NOT NULL,  -- test number
  PRIMARY KEY (tbl, jydh)
);

-- A file written before the numbers were noted may hold sheets that were never copied, which no
-- note names. Where the program makes the notes in such a file, it writes here each source with
-- its consolidated table, and the copy compares the source whole, a short run of numbers at a
-- time, each run in a transaction of its own with the number it reached, so that no station waits
-- long for it and a copy stopped midway goes on from there. A source is taken off once compared.
CREATE TABLE consolidation_sweep (
  tbl TEXT NOT NULL,      -- the consolidated table
  source TEXT NOT NULL,   -- the sheet header table still to be compared with it
  done_to TEXT NOT NULL,  -- its numbers up to this one are compared ('' before the first)
  PRIMARY KEY (tbl, source)
);

-- The sheet headers copied into hz_sftj_rpt.
CREATE TRIGGER gy_ygwx_h_copy_new AFTER INSERT ON gy_ygwx_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER gy_ygwx_h_copy_renumbered AFTER UPDATE OF jydh ON gy_ygwx_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER gy_xljy_h_copy_new AFTER INSERT ON gy_xljy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER gy_xljy_h_copy_renumbered AFTER UPDATE OF jydh ON gy_xljy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER gy_zhjy_h_copy_new AFTER INSERT ON GY_ZhJy_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER gy_zhjy_h_copy_renumbered AFTER UPDATE OF jydh ON GY_ZhJy_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_shqx_jyh_copy_new AFTER INSERT ON sh_shqx_jyh WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_shqx_jyh_copy_renumbered AFTER UPDATE OF jydh ON sh_shqx_jyh WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_ggjy_h_copy_new AFTER INSERT ON sh_ggjy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_ggjy_h_copy_renumbered AFTER UPDATE OF jydh ON sh_ggjy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_sgjy_h_copy_new AFTER INSERT ON sh_sgjy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_sgjy_h_copy_renumbered AFTER UPDATE OF jydh ON sh_sgjy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_lzsg_jyh_copy_new AFTER INSERT ON SH_lzsg_jyh WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_lzsg_jyh_copy_renumbered AFTER UPDATE OF jydh ON SH_lzsg_jyh WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_lzjy_h_copy_new AFTER INSERT ON SH_lzJY_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_lzjy_h_copy_renumbered AFTER UPDATE OF jydh ON SH_lzJY_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_xtxzdgc_h_copy_new AFTER INSERT ON SH_XTXZDGC_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_xtxzdgc_h_copy_renumbered AFTER UPDATE OF jydh ON SH_XTXZDGC_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_zhjy_h_copy_new AFTER INSERT ON SH_ZHJY_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_zhjy_h_copy_renumbered AFTER UPDATE OF jydh ON SH_ZHJY_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_xdfm_h_copy_new AFTER INSERT ON Sh_xdfm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_xdfm_h_copy_renumbered AFTER UPDATE OF jydh ON Sh_xdfm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_ndfm_h_copy_new AFTER INSERT ON Sh_ndfm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_ndfm_h_copy_renumbered AFTER UPDATE OF jydh ON Sh_ndfm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_xndfm_h_copy_new AFTER INSERT ON sh_xndfm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER sh_xndfm_h_copy_renumbered AFTER UPDATE OF jydh ON sh_xndfm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER xj_xcg_jyh_copy_new AFTER INSERT ON XJ_XCG_JyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER xj_xcg_jyh_copy_renumbered AFTER UPDATE OF jydh ON XJ_XCG_JyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER xj_gtxl_jyh_copy_new AFTER INSERT ON XJ_GTXL_jyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER xj_gtxl_jyh_copy_renumbered AFTER UPDATE OF jydh ON XJ_GTXL_jyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER qt_xjmp_jyh_copy_new AFTER INSERT ON QT_XJMP_JYH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER qt_xjmp_jyh_copy_renumbered AFTER UPDATE OF jydh ON QT_XJMP_JYH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER qt_fsjy_h_copy_new AFTER INSERT ON QT_FSJY_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER qt_fsjy_h_copy_renumbered AFTER UPDATE OF jydh ON QT_FSJY_H WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER xj_xnjy_jyh_copy_new AFTER INSERT ON XJ_XnJy_jyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER xj_xnjy_jyh_copy_renumbered AFTER UPDATE OF jydh ON XJ_XnJy_jyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER qt_zdy_h_copy_new AFTER INSERT ON qt_zdy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER qt_zdy_h_copy_renumbered AFTER UPDATE OF jydh ON qt_zdy_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER my_zdy_jyh_copy_new AFTER INSERT ON MY_Zdy_JYH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;
CREATE TRIGGER my_zdy_jyh_copy_renumbered AFTER UPDATE OF jydh ON MY_Zdy_JYH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', NEW.jydh); END;

-- The sheet headers and register rows copied into vs_ZHTJ_RpT.
CREATE TRIGGER vs_gjym_h_copy_new AFTER INSERT ON vs_gjym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_gjym_h_copy_renumbered AFTER UPDATE OF jydh ON vs_gjym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_ptym_h_copy_new AFTER INSERT ON vs_ptym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_ptym_h_copy_renumbered AFTER UPDATE OF jydh ON vs_ptym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_ffxym_h_copy_new AFTER INSERT ON vs_ffxym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_ffxym_h_copy_renumbered AFTER UPDATE OF jydh ON vs_ffxym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_cqym_h_copy_new AFTER INSERT ON vs_cqym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_cqym_h_copy_renumbered AFTER UPDATE OF jydh ON vs_cqym_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_qtym_h_copy_new AFTER INSERT ON vs_QtYm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_qtym_h_copy_renumbered AFTER UPDATE OF jydh ON vs_QtYm_h WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_fmw_jydjb_copy_new AFTER INSERT ON VS_FmW_JYdjb WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER vs_fmw_jydjb_copy_renumbered AFTER UPDATE OF jydh ON VS_FmW_JYdjb WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER qt_zdy_jyh_copy_new AFTER INSERT ON qt_Zdy_JyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;
CREATE TRIGGER qt_zdy_jyh_copy_renumbered AFTER UPDATE OF jydh ON qt_Zdy_JyH WHEN NEW.jydh > '' AND TRIM(NEW.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', NEW.jydh); END;

-- A copy that leaves its table (or changes number) is due again from its sheet, if the sheet is still there.
CREATE TRIGGER hz_sftj_rpt_copy_gone AFTER DELETE ON hz_sftj_rpt WHEN OLD.jydh > '' AND TRIM(OLD.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', OLD.jydh); END;
CREATE TRIGGER hz_sftj_rpt_copy_renumbered AFTER UPDATE OF jydh ON hz_sftj_rpt WHEN OLD.jydh > '' AND TRIM(OLD.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('hz_sftj_rpt', OLD.jydh); END;
CREATE TRIGGER vs_zhtj_rpt_copy_gone AFTER DELETE ON vs_ZHTJ_RpT WHEN OLD.jydh > '' AND TRIM(OLD.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', OLD.jydh); END;
CREATE TRIGGER vs_zhtj_rpt_copy_renumbered AFTER UPDATE OF jydh ON vs_ZHTJ_RpT WHEN OLD.jydh > '' AND TRIM(OLD.jydh) <> ''
BEGIN INSERT OR IGNORE INTO consolidation_pending (tbl, jydh) VALUES ('vs_ZHTJ_RpT', OLD.jydh); END;

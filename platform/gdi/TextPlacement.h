#pragma once
// Text placement values shared by the job's text fields and the design
// canvas's text items, so both name the same types.
enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TTextBackgroundStyle { tbsTextOnly, tbsFullRect, tbsClear };

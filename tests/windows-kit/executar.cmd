@echo off
rem Runs every case of the kit; the report goes to relatorio-DATA beside this file.
cd /d "%~dp0"
where py >nul 2>nul && (py -3 driver\run.py %* & exit /b %errorlevel%)
python driver\run.py %*
exit /b %errorlevel%
